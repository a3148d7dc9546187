#pragma once
// Environment:
// registering its behaviours (the decorative motion).

void RegisterEnvironmentTypes();  // for scenes and templates
