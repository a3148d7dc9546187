#pragma once
// Vehicle use: registering its behaviours (the follow cameras hold no statics).

void RegisterVehicleTypes();  // for scenes and templates
