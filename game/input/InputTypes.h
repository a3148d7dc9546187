#pragma once
// The world's on-screen controls:
// registering their behaviours, and putting their statics back when the world ends.

void RegisterInputTypes();  // for scenes and templates
void ResetInputStatics();   // singletons and the steering and throttle back to zero
