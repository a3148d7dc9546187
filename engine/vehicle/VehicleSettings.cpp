/*
 * Puts the shared static settings back to their constants; Instance builds its object on first
 * use.
 */
#include "engine/vehicle/VehicleSettings.h"

void VehicleSettings::Reset()
{
    keepEnginesAlive = kKeepEnginesAlive;
    pedalRiseRate = kPedalRiseRate;
    pedalFallRate = kPedalFallRate;
}

VehicleSettings& VehicleSettings::Instance()
{
    static VehicleSettings settings;
    return settings;
}
