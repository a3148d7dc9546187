#pragma once
// Vehicle use: registering its behaviours, and its one static (the player being handed to a car).

void RegisterVehicleTypes();  // for scenes and templates
void ResetVehicleStatics();   // when the world ends
