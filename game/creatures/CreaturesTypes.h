#pragma once
// Creatures:
// registering their behaviours, and putting their statics back when the world ends.

void RegisterCreaturesTypes();  // for scenes and templates
void RegisterCombatTypes();     // the fighting creature's, likewise
void ResetCreaturesStatics();   // the spawner and the safe points back to none
