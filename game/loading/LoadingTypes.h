#pragma once
// The scene loader:
// registering its behaviours.

void RegisterLoadingTypes();  // for scenes and templates
