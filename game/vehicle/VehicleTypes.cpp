#include "game/vehicle/VehicleTypes.h"

#include "game/vehicle/FollowTarget.h"
#include "game/vehicle/SmoothFollow.h"

void RegisterVehicleTypes()
{
    MF_REGISTER(SmoothFollow);
    MF_REGISTER(FollowTarget);
}
