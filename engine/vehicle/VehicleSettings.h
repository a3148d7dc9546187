#pragma once
// The vehicle package's settings: whether cars keep their engines running when no one drives
// them, and how fast the on-screen pedals' pressed amounts rise while held and fall after release.

struct VehicleSettings {
    static constexpr bool kKeepEnginesAlive = false;
    static constexpr float kPedalRiseRate = 3;  // pressed amount per second while held
    static constexpr float kPedalFallRate = 5;  // and after release

    static inline bool keepEnginesAlive = kKeepEnginesAlive;
    static inline float pedalRiseRate = kPedalRiseRate;
    static inline float pedalFallRate = kPedalFallRate;
    static void Reset();                 // back to the k values
    static VehicleSettings& Instance();  // the settings object; its fields are the statics above
};
