/*
 * GuiManager is the single HUD behaviour registered; resetting drops its shared reference.
 */
#include "game/ui/hud/HudTypes.h"

#include "game/ui/hud/GuiManager.h"

void RegisterHudTypes() { MF_REGISTER(GuiManager); }

void ResetHudStatics() { GuiManager::myGuiManager = nullptr; }
