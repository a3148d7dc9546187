#include "game/environment/EnvironmentTypes.h"

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/render/GraphicsQuality.h"
#include "game/environment/AutoGraphics.h"

void RegisterEnvironmentTypes() { MF_REGISTER(AutoGraphics); }

void ResetEnvironmentStatics()
{
    GraphicsQuality::Reset();
    Application::targetFrameRate = -1;
}
