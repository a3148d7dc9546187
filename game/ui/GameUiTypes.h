#pragma once
// The game's own UI pieces (click sound, panel transitions):
// registering its behaviours, and putting its statics back when the world ends.

void RegisterGameUiTypes();  // for scenes and templates
void ResetGameUiStatics();   // singletons and flags back to their start-up values
