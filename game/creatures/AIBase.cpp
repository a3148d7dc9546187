/*
 * Publishes the events and operations by name; both operations are virtual, so a subclass's
 * override runs.
 */
#include "game/creatures/AIBase.h"

#include "engine/core/FieldCodecs.h"

void AIBase::Describe(TypeInfo<AIBase>& t)
{
    t.Field("onDie", &AIBase::onDie)
        .Field("onHit", &AIBase::onHit)
        .Op("AAttack", &AIBase::AAttack)
        .Op("ADamage", &AIBase::ADamage);
}
