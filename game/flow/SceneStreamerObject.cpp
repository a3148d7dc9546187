#include "game/flow/SceneStreamerObject.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Scene.h"
#include "engine/core/WorldContext.h"
#include "game/flow/SceneStreamer.h"
#include "game/player/FpsController.h"

#include <cmath>

namespace {
constexpr double kGoldenShare = 0.6180339887498949;  // steps round a circle that never bunch up
}  // namespace

void SceneStreamerObject::Describe(TypeInfo<SceneStreamerObject>& t)
{
    t.Field("cScene", &SceneStreamerObject::cScene).Op("CheckS", &SceneStreamerObject::CheckS);
}

void SceneStreamerObject::Start()
{
    cSceneName = cScene;
    if (FpsController* c = FpsController::fpsController()) playerTransforn = &c->gameObject();
    goTransforn = &transform();
    // Every marker checks once a second, but the world's six hundred do not all check in the same
    // frame: each comes first somewhere within the first second, by its place in the creation order,
    // so their checks spread evenly over the frames of every second.
    const double phase = std::fmod(double(gameObject().CreationIndex()) * kGoldenShare, 1.0);
    InvokeRepeating("CheckS", float(1.0 - 0.98 * phase), 1);
}

void SceneStreamerObject::CheckS()
{
    if (!checked) {
        checked = true;
        CountPlacedPiece();
    }
    if (!playerTransforn)
        if (FpsController* c = FpsController::fpsController()) playerTransforn = &c->gameObject();
    if (!playerTransforn) return;
    distance = glm::distance(playerTransforn->transform().Position(), goTransforn->Position());
    if (distance < kLoadDistance && !sceneLoaded) {
        SceneStreamer::LoadScene(cSceneName);
        sceneLoaded = true;
    }
    if (distance > kUnloadDistance && sceneLoaded) {
        SceneStreamer::UnloadScene(cSceneName);
        sceneLoaded = false;
    }
}

// A piece placed with the world scene (a root of the marker's own scene of the piece's name) is in
// already: it counts as loaded, so that it is unloaded when the player goes far and never loaded a
// second time. So does a piece the streamer has in already.
void SceneStreamerObject::CountPlacedPiece()
{
    if (cSceneName.empty()) return;
    if (Scene* world = gameObject().GetScene())
        for (GameObject* root : world->RootObjects())
            if (root->name == cSceneName && root->ActiveInHierarchy()) {
                SceneStreamer::instance()->CountPlaced(cSceneName, *root);
                sceneLoaded = true;
                return;
            }
    if (SceneStreamer* streamer = WorldContext::Get<SceneStreamer>()) sceneLoaded = streamer->IsLoaded(cSceneName);
}
