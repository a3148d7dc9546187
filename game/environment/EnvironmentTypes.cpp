#include "game/environment/EnvironmentTypes.h"

#include "game/environment/AxisRotator.h"
#include "game/environment/FloatingSpinner.h"
#include "game/environment/SpinObject.h"

void RegisterEnvironmentTypes()
{
    MF_REGISTER(AxisRotator);
    MF_REGISTER(FloatingSpinner);
    MF_REGISTER(SpinObject);
}
