#include "game/creatures/AIController.h"

#include "engine/core/FieldCodecs.h"

void AIController::Describe(TypeInfo<AIController>& t)
{
    t.Field("aiSpeed", &AIController::aiSpeed)
        .Field("aiDamage", &AIController::aiDamage)
        .Field("actionRange", &AIController::actionRange)
        .Field("detectRange", &AIController::detectRange);
}

void AIController::InitAi() {}

void AIController::MoveAI() {}

void AIController::DespawnAI() {}

void AIController::SetSpeed(float) {}

void AIController::SetAnimation(int) {}

void AIController::SetSound(int) {}

void AIController::Start() {}

void AIController::OnEnable() {}

void AIController::Update() {}
