#include "engine/vehicle/VehicleSettings.h"

void VehicleSettings::Reset()
{
    keepEnginesAlive = false;
    pedalRiseRate = 3;
    pedalFallRate = 5;
}
