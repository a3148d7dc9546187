#pragma once
// The first-person player:
// registering its behaviours, and putting its statics back when the world ends.

void RegisterPlayerTypes();  // for scenes and templates
void ResetPlayerStatics();   // singletons and flags back to their start-up values
