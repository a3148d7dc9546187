#include "game/GameTypes.h"

#include "game/menus/GameLocalization.h"

void RegisterGameTypes()
{
    MF_REGISTER(GameLocalization);
}
