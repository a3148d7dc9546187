#pragma once
// Environment:
// registering its behaviours (the automatic graphics preset, the decorative motion), and putting its
// statics back when the world ends.

void RegisterEnvironmentTypes();  // for scenes and templates
void ResetEnvironmentStatics();   // quality settings and the frame-rate cap back to their start-up values
