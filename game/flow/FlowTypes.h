#pragma once
// The game flow (boot, main menu, save points, placing the player, streaming world pieces):
// registering its behaviours.

void RegisterFlowTypes();  // for scenes and templates
