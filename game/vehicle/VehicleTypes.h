#pragma once
// Vehicle use: registering its behaviours.

void RegisterVehicleTypes();  // for scenes and templates
