#pragma once
// Creatures:
// registering their behaviours.

void RegisterCreaturesTypes();  // for scenes and templates
