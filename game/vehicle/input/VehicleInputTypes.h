#pragma once
// The world's on-screen controls:
// registering their behaviours, and putting their statics back when the world ends.

void RegisterVehicleInputTypes();  // for scenes and templates
void ResetVehicleInputStatics();   // singletons and the steering and throttle back to zero
