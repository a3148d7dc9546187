#pragma once
// The first-person player:
// registering its behaviours.

void RegisterPlayerTypes();  // for scenes and templates
