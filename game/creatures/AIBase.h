#pragma once
// The base of a fighting creature: two events a designer wires (its death, each hit it survives)
// and the operations that animation events and other objects reach it by.

#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"

class AIBase : public Behaviour {
public:
    EventList onDie;  // when the destroy sequence begins
    EventList onHit;  // on every hit that leaves it alive

    static void Describe(TypeInfo<AIBase>& t);

    virtual void SetTarget(GameObject* a) { (void)a; }  // what to follow and attack
    virtual void AAttack() {}                           // the attack animation's hit moment
    virtual void ADamage() {}                           // the end of a hit reaction
};
