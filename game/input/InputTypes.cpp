/*
 * Registers InputManager, so that scenes and templates can hold it.
 */
#include "game/input/InputTypes.h"

#include "game/input/InputManager.h"

void RegisterInputTypes() { MF_REGISTER(InputManager); }
