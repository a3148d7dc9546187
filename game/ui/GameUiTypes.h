#pragma once
// The game's own UI pieces (click sound, panel transitions):
// registering its behaviours.

void RegisterGameUiTypes();  // for scenes and templates
