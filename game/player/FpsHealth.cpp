#include "game/player/FpsHealth.h"
#include "engine/core/FieldCodecs.h"

void FpsHealth::Describe(TypeInfo<FpsHealth>& t)
{
    t.Field("playerHealth", &FpsHealth::playerHealth)
        .Field("currentHealth", &FpsHealth::currentHealth)
        .Field("regenerationHPcd", &FpsHealth::regenerationHPcd);
}

void FpsHealth::OnCreate() { fpsHealth = this; }
