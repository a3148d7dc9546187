/*
 * Adds the shared static PlayClick as a listener at start; an object without a Button is left
 * alone.
 */
#include "game/ui/ButtonClick.h"

#include "engine/ui/Button.h"
#include "game/ui/ClickSoundPlayer.h"

void ButtonClick::Start()
{
    if (auto* button = GetComponent<Button>()) button->AddListener(&ClickSoundPlayer::PlayClick);
}
