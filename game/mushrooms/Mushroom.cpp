/*
 * Reports each enabled mushroom to the forest floor, and passes the one the player touches to the
 * first-person controller through the world's slot. Entering fills the slot and then raises
 * checkS; leaving empties it, lowers checkS and withdraws the take.
 */
#include "game/mushrooms/Mushroom.h"

#include "engine/core/FieldCodecs.h"
#include "engine/physics/Collider.h"
#include "game/environment/ForestFloor.h"
#include "game/mushrooms/FpsMushroomController.h"

void Mushroom::Describe(TypeInfo<Mushroom>& t)
{
    t.Field("mushroomId", &Mushroom::mushroomId).Field("scores", &Mushroom::scores, -kMaxScores, kMaxScores);
}

void Mushroom::OnEnable() { ForestFloor::AddStanding(gameObject()); }
void Mushroom::OnDisable() { ForestFloor::RemoveStanding(gameObject()); }

void Mushroom::OnTriggerEnter(Collider& other)
{
    if (!other.gameObject().CompareTag("Player")) return;
    WorldContext::Set<Mushroom>(this);
    // The slot is filled even when there is no controller to tell.
    if (FpsMushroomController* c = WorldContext::Get<FpsMushroomController>()) c->checkS = true;
}

void Mushroom::OnTriggerExit(Collider& other)
{
    if (!other.gameObject().CompareTag("Player")) return;
    WorldContext::Set<Mushroom>(nullptr);
    if (FpsMushroomController* c = WorldContext::Get<FpsMushroomController>()) {
        c->checkS = false;
        c->EnableTake(false);
    }
}
