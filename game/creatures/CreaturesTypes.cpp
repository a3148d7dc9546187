/*
 * Registers the behaviours that creature objects are built from. AIController is not in the list
 * itself; AggressiveAI takes in its fields and operations through Inherit.
 */
#include "game/creatures/CreaturesTypes.h"

#include "engine/core/Registry.h"
#include "game/creatures/AIAttackRelay.h"
#include "game/creatures/AISafePoints.h"
#include "game/creatures/AISounds.h"
#include "game/creatures/AISpawner.h"
#include "game/creatures/AggressiveAI.h"
#include "game/creatures/CombatAI.h"
#include "game/creatures/ScareZone.h"
#include "game/creatures/TimidAI.h"

void RegisterCreaturesTypes()
{
    MF_REGISTER(AIAttackRelay);
    MF_REGISTER(AggressiveAI);
    MF_REGISTER(TimidAI);
    MF_REGISTER(AISafePoints);
    MF_REGISTER(ScareZone);
    MF_REGISTER(AISpawner);
    MF_REGISTER(CombatAI);
    MF_REGISTER(AISounds);
}
