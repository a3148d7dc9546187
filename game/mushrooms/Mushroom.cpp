#include "game/mushrooms/Mushroom.h"

#include "engine/core/FieldCodecs.h"
#include "engine/physics/Collider.h"
#include "game/mushrooms/FpsMushroomController.h"

void Mushroom::Describe(TypeInfo<Mushroom>& t)
{
    t.Field("mushroomId", &Mushroom::mushroomId).Field("scores", &Mushroom::scores, -kMaxScores, kMaxScores);
}

void Mushroom::OnTriggerEnter(Collider& other)
{
    if (!other.gameObject().CompareTag("Player")) return;
    activeMushroom = &gameObject();
    if (FpsMushroomController* c = FpsMushroomController::fpsMushroomController.Get()) c->checkS = true;
}

void Mushroom::OnTriggerExit(Collider& other)
{
    if (!other.gameObject().CompareTag("Player")) return;
    activeMushroom = nullptr;
    if (FpsMushroomController* c = FpsMushroomController::fpsMushroomController.Get()) {
        c->checkS = false;
        c->EnableTake(false);
    }
}
