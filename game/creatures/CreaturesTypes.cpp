#include "game/creatures/CreaturesTypes.h"

#include "engine/core/Registry.h"
#include "game/creatures/AIAttackRelay.h"

void RegisterCreaturesTypes() { MF_REGISTER(AIAttackRelay); }

void ResetCreaturesStatics() {}
