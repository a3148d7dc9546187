#pragma once
// The game flow (boot, main menu, save points, placing the player, streaming world pieces):
// registering its behaviours, and putting its statics back when the world ends.

void RegisterFlowTypes();  // for scenes and templates
void ResetFlowStatics();   // the scene streamer's instance back to none
