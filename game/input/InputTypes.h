#pragma once
// The world's on-screen controls:
// registering their behaviours.

void RegisterInputTypes();  // for scenes and templates
