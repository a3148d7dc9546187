/*
 * Registers GuiManager, so that scenes and templates can hold it.
 */
#include "game/hud/HudTypes.h"

#include "game/hud/GuiManager.h"

void RegisterHudTypes() { MF_REGISTER(GuiManager); }
