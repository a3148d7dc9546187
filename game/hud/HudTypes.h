#pragma once
// The heads-up display:
// registering its behaviours, and putting its statics back when the world ends.

void RegisterHudTypes();  // for scenes and templates
void ResetHudStatics();   // the singleton back to none
