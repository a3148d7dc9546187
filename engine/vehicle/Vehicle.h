#pragma once
// Registers the vehicle package's components for data.

void RegisterVehicleComponents();
