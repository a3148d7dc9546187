/*
 * Puts every Time value back to its start-up state, the adjustable step lengths and time scale
 * included.
 */
#include "engine/core/Time.h"

void Time::Reset()
{
    timeScale = 1.0f;
    deltaTime = 0;
    unscaledDeltaTime = 0;
    fixedDeltaTime = defaultFixedDeltaTime;
    maximumDeltaTime = defaultMaximumDeltaTime;
    time = 0;
    unscaledTime = 0;
    realtimeSinceStartup = 0;
    fixedTime = 0;
    frameCount = 0;
    inFixedStep = false;
}
