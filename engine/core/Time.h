#pragma once
// Engine time. Fixed steps follow scaled time; pausing uses a time scale of 0.0001, not 0.

#include <cstdint>

struct Time {
    static constexpr float defaultFixedDeltaTime = 0.02f;
    static constexpr float shortestFixedDeltaTime = 0.0001f;  // shorter steps are raised to this
    static constexpr float defaultMaximumDeltaTime = 0.3333333f;

    static inline float timeScale = 1.0f;
    static inline float deltaTime = 0;  // scaled; the fixed step length inside FixedUpdate
    static inline float unscaledDeltaTime = 0;
    static inline float fixedDeltaTime = defaultFixedDeltaTime;      // unusable values are replaced
    static inline float maximumDeltaTime = defaultMaximumDeltaTime;  // cap on one frame's time before
                                                                     // scaling and on its fixed steps' game time
    static inline double time = 0;                                   // game time: the sum of scaled frame times
    static inline double unscaledTime = 0;
    static inline double realtimeSinceStartup = 0;  // follows the wall clock, or the fixed frame time
    static inline double fixedTime = 0;             // game time of the last fixed step
    static inline int64_t frameCount = 0;
    static inline bool inFixedStep = false;

    static void Reset();  // back to start-up values
};

// The app's frame-rate cap: -1 runs unlimited.
struct Application {
    static inline int targetFrameRate = -1;
    static inline bool quitRequested = false;
    static void Quit() { quitRequested = true; }
};
