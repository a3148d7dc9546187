/*
 * Registers the player's controller, health and footstep zone as types for scenes and templates.
 */
#include "game/player/PlayerTypes.h"

#include "game/player/FootstepZone.h"
#include "game/player/FpsController.h"
#include "game/player/FpsHealth.h"

void RegisterPlayerTypes()
{
    MF_REGISTER(FpsController);
    MF_REGISTER(FpsHealth);
    MF_REGISTER(FootstepZone);
}
