#pragma once
// The heads-up display:
// registering its behaviours.

void RegisterHudTypes();  // for scenes and templates
