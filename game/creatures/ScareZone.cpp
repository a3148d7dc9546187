/*
 * Searches upward from the collider, so a collider on a child object also counts; others are
 * ignored.
 */
#include "game/creatures/ScareZone.h"

#include "engine/physics/Collider.h"
#include "game/creatures/TimidAI.h"

void ScareZone::OnTriggerEnter(Collider& other)
{
    if (TimidAI* timid = other.gameObject().GetComponentInParent<TimidAI>()) timid->MoveFromPlayerState();
}
