#pragma once
// Creatures:
// registering their behaviours, and putting their statics back when the world ends.

void RegisterCreaturesTypes();  // for scenes and templates
void ResetCreaturesStatics();   // the spawner and the safe points back to none
