/*
 * Joins the two separate registration passes, effects and music, into one call.
 */
#include "game/sounds/GameSounds.h"

void RegisterGameSounds()
{
    RegisterEffectSounds();
    RegisterMusicTracks();
}
