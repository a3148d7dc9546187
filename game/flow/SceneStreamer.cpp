#include "game/flow/SceneStreamer.h"

#include "engine/core/Engine.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/data/SceneManager.h"

#include <algorithm>
#include <utility>

void SceneStreamer::Describe(TypeInfo<SceneStreamer>& t)
{
    t.Field("maxLoadWaitTime", &SceneStreamer::maxLoadWaitTime)
        .Field("onLoading", &SceneStreamer::onLoading)
        .Field("onLoaded", &SceneStreamer::onLoaded)
        .Op("SetCurrent", &SceneStreamer::SetCurrent)
        .Op("Load", static_cast<void (SceneStreamer::*)(const std::string&)>(&SceneStreamer::Load))
        .Op("Unload", &SceneStreamer::Unload)
        .Op("UnloadFarScenes", &SceneStreamer::UnloadFarScenes);
}

SceneStreamer* SceneStreamer::instance()
{
    if (!s_instance) {
        GameObject* go = GameObject::Create("Scene Loader");
        auto* streamer = go->AddComponent<SceneStreamer>();
        if (!s_instance) s_instance = streamer;
        DontDestroyOnLoad(*go);
    }
    return s_instance.Get();
}

void SceneStreamer::SetInstance(SceneStreamer* streamer) { s_instance = streamer; }

void SceneStreamer::OnCreate()
{
    s_instance = this;
    if (!gameObject().transform().Parent()) DontDestroyOnLoad(gameObject());
    sceneChangeListener = SceneManager::AddSceneChangeListener([self = Ref<SceneStreamer>(this)] {
        if (SceneStreamer* s = self.Get()) s->OnSceneChange();
    });
}

void SceneStreamer::OnDestroy() { SceneManager::RemoveSceneChangeListener(sceneChangeListener); }

// A single load removes every piece with the scene it replaces, so the sets forget them all and a
// later visit loads them again. Loads still under way belong to the world being left: they are
// cancelled rather than let wake into the next one.
void SceneStreamer::OnSceneChange()
{
    for (const auto& op : std::vector(underWay))
        if (op->scene) SceneManager::UnloadScene(op->scene);
    m_loaded.clear();
    m_loading.clear();
}

void SceneStreamer::SetCurrent(const std::string& sceneName)
{
    if (sceneName.empty() || sceneName == m_currentSceneName) return;
    Log::Info("Scene Streamer: Setting current scene to " + sceneName + ".");
    StartRoutine(LoadCurrent(sceneName));
}

bool SceneStreamer::IsLoaded(const std::string& sceneName) const { return m_loaded.contains(sceneName); }

void SceneStreamer::Load(const std::string& sceneName) { Load(sceneName, nullptr, 0); }

void SceneStreamer::Load(const std::string& sceneName, InternalLoadedHandler loadedHandler, int distance)
{
    if (!IsLoaded(sceneName)) {
        m_loading.insert(sceneName);
        Log::Info("Scene Streamer: Loading " + sceneName);
        StartRoutine(LoadAdditive(sceneName, std::move(loadedHandler), distance));
    } else if (loadedHandler) {
        loadedHandler(sceneName, distance);
    }
}

void SceneStreamer::FinishLoad(const std::string& sceneName, InternalLoadedHandler loadedHandler, int distance)
{
    m_loading.erase(sceneName);
    m_loaded.insert(sceneName);
    onLoaded.Invoke(sceneName);
    if (loadedHandler) loadedHandler(sceneName, distance);
}

void SceneStreamer::UnloadFarScenes()
{
    const std::set<std::string> loaded = m_loaded;
    for (const std::string& name : loaded) Unload(name);
}

// The piece's root goes; when it was all that was left of the piece's own scene, the scene goes
// with it, so that pieces loaded and unloaded over a long drive leave no empty scenes behind.
void SceneStreamer::Unload(const std::string& sceneName)
{
    Log::Info("Scene Streamer: Unloading scene " + sceneName);
    if (GameObject* root = GameObject::Find(sceneName)) {
        Scene* scene = root->GetScene();
        if (scene && scene->name == sceneName && !root->transform().Parent() && scene->RootCount() == 1)
            SceneManager::UnloadScene(Ref<Scene>(scene));
        else Destroy(root);
    }
    m_loaded.erase(sceneName);
}

void SceneStreamer::LoadScene(const std::string& sceneName) { instance()->Load(sceneName, nullptr, 0); }

void SceneStreamer::UnloadScene(const std::string& sceneName) { instance()->Unload(sceneName); }

// A load that ends with an error (no such scene, or its scene unloaded before it was in) leaves the
// piece out of the loaded set and raises nothing; the name stays loading while another load of the
// same piece is still under way.
Routine SceneStreamer::LoadAdditive(std::string sceneName, InternalLoadedHandler loadedHandler, int distance)
{
    auto op = SceneManager::LoadSceneAsync(sceneName, LoadSceneMode::Additive);
    underWay.push_back(op);
    onLoading.Invoke(sceneName, op);
    // A loop rather than WaitUntil with op captured: GCC 12 destroys a lambda made inside a co_await
    // expression twice, which releases a captured shared_ptr once too often.
    while (!op->isDone) co_await NextFrame();
    std::erase(underWay, op);
    if (!op->error.empty()) {
        const bool another = std::ranges::any_of(underWay, [&](const auto& o) { return o->sceneName == sceneName; });
        if (!another) m_loading.erase(sceneName);
        Log::Error("Scene Streamer: Failed to load " + sceneName + ": " + op->error);
        co_return;
    }
    FinishLoad(sceneName, std::move(loadedHandler), distance);
}

Routine SceneStreamer::LoadCurrent(std::string sceneName)
{
    m_currentSceneName = sceneName;
    if (!IsLoaded(sceneName)) Load(sceneName, nullptr, 0);
    // Two waits for the loads under way, each at most maxLoadWaitTime of real time: the named
    // piece's, then its neighbours'.
    for (const char* what : {"", "neighbors of "}) {
        const double failsafe = Time::realtimeSinceStartup + maxLoadWaitTime;
        while (!m_loading.empty() && Time::realtimeSinceStartup < failsafe) co_await NextFrame();
        if (kDebugBuild && Time::realtimeSinceStartup >= failsafe)
            Log::Warning("Scene Streamer: Timed out waiting to load " + std::string(what) + sceneName + ".");
    }
    UnloadFarScenes();
}
