#include "game/creatures/CreaturesTypes.h"

#include "engine/core/Registry.h"
#include "game/creatures/AIAttackRelay.h"
#include "game/creatures/AISounds.h"
#include "game/creatures/CombatAI.h"

void RegisterCreaturesTypes() { MF_REGISTER(AIAttackRelay); }

void RegisterCombatTypes()
{
    MF_REGISTER(CombatAI);
    MF_REGISTER(AISounds);
}

void ResetCreaturesStatics() {}
