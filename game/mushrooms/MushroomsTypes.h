#pragma once
// Mushrooms:
// registering their behaviours, and putting their statics back when the world ends.

void RegisterMushroomsTypes();  // for scenes and templates
void ResetMushroomsStatics();   // singletons and the active mushroom back to none
