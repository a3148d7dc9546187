#pragma once
// The scene loader:
// registering its behaviours, and putting its statics back when the world ends.

void RegisterLoadingTypes();  // for scenes and templates
void ResetLoadingStatics();   // singletons and flags back to their start-up values
