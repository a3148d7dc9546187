#include "engine/vehicle/VehicleSettings.h"

void VehicleSettings::Reset()
{
    keepEnginesAlive = kKeepEnginesAlive;
    pedalRiseRate = kPedalRiseRate;
    pedalFallRate = kPedalFallRate;
}
