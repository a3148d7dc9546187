/*
 * The offset is added along world axes, so the target's turning does not swing it; without a
 * target nothing moves.
 */
#include "game/vehicle/FollowTarget.h"

#include "engine/core/FieldCodecs.h"

void FollowTarget::Describe(TypeInfo<FollowTarget>& t)
{
    t.Field("target", &FollowTarget::target).Field("offset", &FollowTarget::offset);
}

void FollowTarget::LateUpdate()
{
    if (GameObject* t = target.Get()) transform().SetPosition(t->transform().Position() + offset);
}
