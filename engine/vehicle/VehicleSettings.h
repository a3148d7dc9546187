#pragma once
// The vehicle package's settings: whether cars keep their engines running when no one drives
// them, and how fast the on-screen pedals' pressed amounts rise while held and fall after release.

struct VehicleSettings {
    static inline bool keepEnginesAlive = false;
    static inline float pedalRiseRate = 3;  // pressed amount per second while held
    static inline float pedalFallRate = 5;  // and after release
    static void Reset();                    // the values above
};
