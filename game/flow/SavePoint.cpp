#include "game/flow/SavePoint.h"

#include "engine/core/FieldCodecs.h"
#include "engine/physics/Collider.h"
#include "game/flow/PlayerLoader.h"

void SavePoint::Describe(TypeInfo<SavePoint>& t)
{
    t.Field("savePointId", &SavePoint::savePointId)
        .Field("playerSpawnPoint", &SavePoint::playerSpawnPoint)
        .Field("carSpawnPoint", &SavePoint::carSpawnPoint);
}

void SavePoint::OnTriggerEnter(Collider& other)
{
    if (!other.gameObject().CompareTag("Player") || startSaving) return;
    StartRoutine(StartSaving());
}

// Deactivating the save point ends the lock's routine; without this its flag would stay set and
// the point would never save again.
void SavePoint::OnDisable() { startSaving = false; }

Routine SavePoint::StartSaving()
{
    startSaving = true;
    if (PlayerLoader* loader = WorldContext::Get<PlayerLoader>()) {
        loader->currentSavePoint = this;
        loader->SavePlayer();
    }
    co_await WaitSeconds(kLockSeconds);  // game time: barely moves while the saving panel pauses play
    startSaving = false;
}
