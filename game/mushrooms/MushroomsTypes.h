#pragma once
// Mushrooms:
// registering their behaviours.

void RegisterMushroomsTypes();  // for scenes and templates
