#pragma once
// Picks the graphics preset by itself: the first visit to the world measures the frame rate for 3 s
// and stores a level in CShadows; from then on the stored level is only applied. A new game clears
// the choice, so the next visit measures again.

#include "engine/core/Behaviour.h"

class AutoGraphics : public Behaviour {
public:
    float fps = 0;   // sum of the per-frame rates measured so far
    int fpsC = 0;    // frames measured
    float aFps = 0;  // mean per-frame rate: fps / fpsC

    static constexpr float measureSeconds = 3;
    static constexpr int measuringFrameRate = 60;  // the cap while measuring
    static constexpr int androidFrameRate = 30;    // a phone's cap for every run, measured or not
    static constexpr int otherFrameRate = 60;      // the cap elsewhere

    static int RunFrameRate(bool android);  // the cap a run on that platform plays at
    static void SetRunFrameRate();          // this platform's cap: at start-up and when measuring ends

    static void Describe(TypeInfo<AutoGraphics>& t);

    static void StartAutoGraphics();               // applies the stored level, or starts measuring
    static void SetGraphics(int a);                // one preset, with this platform's far clip
    static void SetGraphics(int a, bool android);  // one preset, with the given platform's far clip
    static int LevelFor(float meanFps);            // 2 above 45, 1 from 30, 0 from 20, else -1
    void SetAutoGraphics();                        // ends the measurement: stores and applies its level

protected:
    void Update() override;  // the measuring step
};
