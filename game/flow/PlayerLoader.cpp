#include "game/flow/PlayerLoader.h"

#include "engine/core/Engine.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "game/flow/SavePoint.h"
#include "game/saved/GameSaver.h"
#include "game/world/HudDisplay.h"
#include "game/world/MushroomCounter.h"

namespace {
// A save point missing a marker places and brings back at the save point itself.
Transform& Spot(const Ref<GameObject>& marker, SavePoint& point, const char* what)
{
    if (marker) return marker->transform();
    Log::Warning("PlayerLoader: save point " + std::to_string(point.savePointId) + " has no " + what +
                 "; using the save point's own place");
    return point.transform();
}

// Every save point of the loaded scenes in creation order. A scene wakes root by root, so while the
// world is being activated a save point listed after the loader is not active yet; it counts all
// the same when its own object and parents are.
std::vector<SavePoint*> SavePointsInLoadedScenes()
{
    std::vector<SavePoint*> out;
    for (GameObject* go : Engine::ObjectsInCreationOrder()) {
        if (!go || go->IsTemplate() || go->DestroyPending()) continue;
        const Scene* scene = go->GetScene();
        if (!scene || !scene->activated) continue;
        bool active = true;
        for (const Transform* t = &go->transform(); t && active; t = t->Parent()) active = t->gameObject().ActiveSelf();
        if (!active) continue;
        for (SavePoint* point : go->GetComponents<SavePoint>()) out.push_back(point);
    }
    return out;
}
}  // namespace

void PlayerLoader::Describe(TypeInfo<PlayerLoader>& t)
{
    t.InWorld<PlayerLoader>();

    t.Field("playerTemplate", &PlayerLoader::playerTemplate)
        .Field("carTemplate", &PlayerLoader::carTemplate)
        .Field("mushroomsGoodPerArea", &PlayerLoader::mushroomsGoodPerArea, INT_MIN, kMaxMushroomsPerArea)
        .Field("mushroomsBadPerArea", &PlayerLoader::mushroomsBadPerArea, INT_MIN, kMaxMushroomsPerArea)
        .Op("LoadPlayer", &PlayerLoader::LoadPlayer)
        .Op("SavePlayer", &PlayerLoader::SavePlayer);
}

// At creation, so that the player and the car exist before any behaviour of the world runs its
// first frame.
void PlayerLoader::OnCreate()
{
    currentSavePoint = nullptr;
    LoadPlayer();
}

// A stored id that no save point carries (the world's save points renumbered, a hand-edited store)
// starts the player where a new game does, at save point 0, or failing that at the first save
// point, rather than in a world without a player. The stored id stays as it is until the next save.
void PlayerLoader::LoadPlayer()
{
    const int saved = GameSaver::playerSPoint;
    const std::vector<SavePoint*> points = SavePointsInLoadedScenes();
    auto withId = [&points](int id) -> SavePoint* {
        for (SavePoint* point : points)
            if (point->savePointId == id) return point;
        return nullptr;
    };
    SavePoint* point = withId(saved);
    if (!point) {
        point = withId(kNewGamePoint);
        if (!point && !points.empty()) point = points.front();
        std::string what = "PlayerLoader: no save point carries the stored id " + std::to_string(saved);
        if (point) what += "; starting at save point " + std::to_string(point->savePointId);
        else what += " and the world has no save point; the player is not placed";
        Log::Warning(what);
    }
    currentSavePoint = point;
    if (!point) return;
    if (playerTemplate) {
        Transform& spot = Spot(point->playerSpawnPoint, *point, "player spawn point");
        Instantiate(*playerTemplate, spot.Position(), spot.Rotation());
    }
    if (carTemplate) {
        Transform& spot = Spot(point->carSpawnPoint, *point, "car spawn point");
        playerCar = Instantiate(*carTemplate, spot.Position(), spot.Rotation());
    }
}

void PlayerLoader::SavePlayer()
{
    SavePoint* point = currentSavePoint.Get();
    if (!point) return;
    // The world's mushroom counter and HUD, when it has them (game/world).
    std::optional<int> count;
    if (MushroomCounter* counter = WorldContext::Get<MushroomCounter>()) count = counter->CMushrooms();
    const bool saved = GameSaver::Save(point->savePointId, count);
    if (HudDisplay* display = WorldContext::Get<HudDisplay>()) {
        if (saved) display->ShowSaving();
        else display->ShowNotSaved();
    }
    if (GameObject* car = playerCar.Get()) {
        Transform& spot = Spot(point->carSpawnPoint, *point, "car spawn point");
        car->transform().SetPositionAndRotation(spot.Position(), spot.Rotation());
        // Brought back at rest, not still rolling from wherever it was left.
        if (auto* body = car->GetComponent<Rigidbody>()) {
            body->SetVelocity(Vec3(0));
            body->SetAngularVelocity(Vec3(0));
        }
    }
}
