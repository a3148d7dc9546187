#include "game/flow/MenuBackdrop.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/data/SceneManager.h"
#include "engine/render/TerrainRenderer.h"
#include "game/flow/MenuCameraDrift.h"

#include <algorithm>
#include <vector>

void MenuBackdrop::Describe(TypeInfo<MenuBackdrop>& t)
{
    t.Field("sceneName", &MenuBackdrop::sceneName).Field("drift", &MenuBackdrop::drift);
}

void MenuBackdrop::Start() { StartRoutine(LoadBackdrop()); }

Routine MenuBackdrop::LoadBackdrop()
{
    co_await EndOfFrame();  // the menu's first frame is drawn by now
    op = SceneManager::LoadSceneAsync(sceneName, LoadSceneMode::Additive);
    while (!op->isDone) co_await NextFrame();
    if (!op->error.empty()) co_return;  // the menu stands over the plain sky; the load logged why
    // The backdrop's own root, by the scene the load made: an object of the same name elsewhere
    // (in the menu itself) is not its ground.
    GameObject* root = nullptr;
    if (Scene* scene = op->scene.Get()) {
        const std::vector<GameObject*> roots = scene->RootObjects();
        auto it = std::ranges::find_if(roots, [&](const GameObject* r) { return r->name == sceneName; });
        if (it != roots.end()) root = *it;
    }
    auto* ground = root ? root->GetComponentInChildren<TerrainRenderer>() : nullptr;
    if (!ground || !ground->terrainData) {
        Log::Warning("MenuBackdrop: \"" + sceneName +
                     "\" has no ground under a root of its name; the camera keeps its path's heights");
        co_return;
    }
    if (drift) drift->FollowGround(*ground->terrainData);
}

// However the menu goes, its backdrop goes too: loaded, or cancelled while it still loads, which a
// single load would otherwise leave to finish beside the new scene.
void MenuBackdrop::OnDestroy()
{
    if (op) SceneManager::UnloadScene(op->scene);
}
