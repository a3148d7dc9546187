/*
 * Registers the button's click behaviour and the player that holds the clip.
 */
#include "game/ui/GameUiTypes.h"

#include "game/ui/ButtonClick.h"
#include "game/ui/ClickSoundPlayer.h"

void RegisterGameUiTypes()
{
    MF_REGISTER(ButtonClick);
    MF_REGISTER(ClickSoundPlayer);
}
