/*
 * Registers InputManager with the engine's types and clears its static instance pointer and axes.
 */
#include "game/vehicle/input/VehicleInputTypes.h"

#include "game/vehicle/input/InputManager.h"

void RegisterVehicleInputTypes() { MF_REGISTER(InputManager); }

void ResetVehicleInputStatics()
{
    InputManager::myInput = nullptr;
    InputManager::x = InputManager::y = 0;
}
