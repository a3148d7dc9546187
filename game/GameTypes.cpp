#include "game/GameTypes.h"

#include "game/flow/Bootstrap.h"
#include "game/flow/LevelLoader.h"
#include "game/flow/MainMenu.h"
#include "game/flow/PlayerLoader.h"
#include "game/flow/SavePoint.h"
#include "game/menus/GameLocalization.h"
#include "game/menus/LocalizationText.h"
#include "game/menus/SettingsMenu.h"
#include "game/menus/TipsLabel.h"
#include "game/player/FootstepZone.h"
#include "game/player/FpsController.h"
#include "game/player/FpsHealth.h"
#include "game/ui/ButtonClick.h"
#include "game/ui/ClickSoundPlayer.h"

void RegisterGameTypes()
{
    MF_REGISTER(Bootstrap);
    MF_REGISTER(LevelLoader);
    MF_REGISTER(MainMenu);
    MF_REGISTER(GameLocalization);
    MF_REGISTER(LocalizationText);
    MF_REGISTER(TipsLabel);
    MF_REGISTER(SettingsMenu);
    MF_REGISTER(ButtonClick);
    MF_REGISTER(ClickSoundPlayer);
    MF_REGISTER(SavePoint);
    MF_REGISTER(PlayerLoader);
    MF_REGISTER(FpsController);
    MF_REGISTER(FpsHealth);
    MF_REGISTER(FootstepZone);
}
