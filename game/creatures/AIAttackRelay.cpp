/*
 * Finds a creature's controller once at Start and passes the animation's hit call on to it.
 */
#include "game/creatures/AIAttackRelay.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "game/creatures/AIController.h"

void AIAttackRelay::Describe(TypeInfo<AIAttackRelay>& t) { t.Op("AAttack", &AIAttackRelay::AAttack); }

AIController* AIAttackRelay::Controller() const { return aiController.Get(); }

void AIAttackRelay::Start()
{
    // The walk begins at this object, so the nearest controller wins. With none up to the root,
    // AAttack only logs.
    for (Transform* t = &transform(); t; t = t->Parent())
        if (auto* controller = t->gameObject().GetComponent<AIController>()) {
            aiController = controller;
            return;
        }
}

void AIAttackRelay::AAttack()
{
    Log::Info("attack");
    if (AIController* controller = aiController.Get()) controller->Attack();
}
