/*
 * Hands the package's components to the registry one by one; a new component needs its include and
 * its own line here.
 */
#include "engine/vehicle/Vehicle.h"

#include "engine/core/Registry.h"
#include "engine/vehicle/CarController.h"
#include "engine/vehicle/ChaseCamera.h"
#include "engine/vehicle/Dashboard.h"
#include "engine/vehicle/PedalButton.h"
#include "engine/vehicle/SteeringWheel.h"

void RegisterVehicleComponents()
{
    MF_REGISTER(CarController);
    MF_REGISTER(ChaseCamera);
    MF_REGISTER(Dashboard);
    MF_REGISTER(PedalButton);
    MF_REGISTER(SteeringWheel);
}
