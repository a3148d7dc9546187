#pragma once
// On the object of a creature's animation controller: carries the attack animation's hit moment
// (its event names AAttack) to the creature's controller.

#include "engine/core/Behaviour.h"

class AIController;

class AIAttackRelay : public Behaviour {
public:
    static void Describe(TypeInfo<AIAttackRelay>& t);

    void AAttack();  // logs "attack", then the controller's Attack

    AIController* Controller() const;  // the one found, if any

protected:
    void Start() override;

private:
    Ref<AIController> aiController;  // on this object or its nearest ancestor with one
};
