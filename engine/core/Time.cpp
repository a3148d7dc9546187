#include "engine/core/Time.h"

void Time::Reset()
{
    timeScale = 1.0f;
    deltaTime = 0;
    unscaledDeltaTime = 0;
    fixedDeltaTime = 0.02f;
    maximumDeltaTime = 0.3333333f;
    time = 0;
    unscaledTime = 0;
    realtimeSinceStartup = 0;
    fixedTime = 0;
    frameCount = 0;
    inFixedStep = false;
}
