#pragma once
// Environment:
// registering its behaviours (the weather and its music, the automatic graphics preset, the
// decorative motion).

void RegisterEnvironmentTypes();  // for scenes and templates
void InstallEnvironment();        // at start-up: this platform's frame-rate cap
