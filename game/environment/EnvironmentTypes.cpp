/*
 * Makes the environment's behaviour types known to the registry and, as a separate step, caps the
 * frame rate at 30 on Android and 60 elsewhere; the cap is static, so no AutoGraphics object is
 * needed.
 */
#include "game/environment/EnvironmentTypes.h"

#include "engine/core/Registry.h"
#include "game/environment/AutoGraphics.h"
#include "game/environment/AxisRotator.h"
#include "game/environment/FloatingSpinner.h"
#include "game/environment/ForestFloor.h"
#include "game/environment/MusicManager.h"
#include "game/environment/SpinObject.h"
#include "game/environment/WeatherManager.h"

void RegisterEnvironmentTypes()
{
    MF_REGISTER(AutoGraphics);
    MF_REGISTER(AxisRotator);
    MF_REGISTER(FloatingSpinner);
    MF_REGISTER(ForestFloor);
    MF_REGISTER(MusicManager);
    MF_REGISTER(SpinObject);
    MF_REGISTER(WeatherManager);
}

void InstallEnvironment() { AutoGraphics::SetRunFrameRate(); }
