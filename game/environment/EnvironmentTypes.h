#pragma once
// Environment:
// registering its behaviours (the weather and its music, the automatic graphics preset, the
// decorative motion), and putting its statics back when the world ends.

void RegisterEnvironmentTypes();  // for scenes and templates
void InstallEnvironment();        // at start-up: this platform's frame-rate cap
void ResetEnvironmentStatics();   // quality settings, the frame-rate cap and the music manager back to their start-up
                                  // values
