/*
 * Makes the menu behaviours known to the engine's type registry, which has to happen before a
 * scene or template naming one is loaded.
 */
#include "game/menus/MenusTypes.h"

#include "game/menus/GameLocalization.h"
#include "game/menus/LocalizationText.h"
#include "game/menus/MapMarker.h"
#include "game/menus/SettingsMenu.h"
#include "game/menus/TipsLabel.h"
#include "game/menus/WorldMap.h"

void RegisterMenusTypes()
{
    MF_REGISTER(GameLocalization);
    MF_REGISTER(LocalizationText);
    MF_REGISTER(TipsLabel);
    MF_REGISTER(SettingsMenu);
    MF_REGISTER(WorldMap);
    MF_REGISTER(MapMarker);
}
