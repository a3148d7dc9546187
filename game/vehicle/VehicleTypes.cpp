/*
 * Lists the vehicle behaviours for registration one by one; a new one needs its include and its
 * own line here before scenes and templates can use it.
 */
#include "game/vehicle/VehicleTypes.h"

#include "game/vehicle/CarDoorScript.h"
#include "game/vehicle/CarLabelTrigger.h"
#include "game/vehicle/EnterExitCar.h"
#include "game/vehicle/EnterExitPlayer.h"
#include "game/vehicle/FollowTarget.h"
#include "game/vehicle/SmoothFollow.h"

void RegisterVehicleTypes()
{
    MF_REGISTER(SmoothFollow);
    MF_REGISTER(FollowTarget);
    MF_REGISTER(EnterExitPlayer);
    MF_REGISTER(EnterExitCar);
    MF_REGISTER(CarDoorScript);
    MF_REGISTER(CarLabelTrigger);
}
