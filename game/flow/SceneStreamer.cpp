#include "game/flow/SceneStreamer.h"

#include "engine/core/Engine.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/WorldContext.h"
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
        .Op("UnloadFarScenes", &SceneStreamer::UnloadFarScenes)
        .InWorld<SceneStreamer>();
}

SceneStreamer* SceneStreamer::instance()
{
    if (SceneStreamer* streamer = WorldContext::Get<SceneStreamer>()) return streamer;
    GameObject* go = GameObject::Create("Scene Loader");
    auto* streamer = go->AddComponent<SceneStreamer>();
    DontDestroyOnLoad(*go);
    return streamer;
}

void SceneStreamer::OnCreate()
{
    if (!gameObject().transform().Parent()) DontDestroyOnLoad(gameObject());
    sceneChangeListener = SceneManager::AddSceneChangeListener([self = Ref<SceneStreamer>(this)] {
        if (SceneStreamer* s = self.Get()) s->OnSceneChange();
    });
}

void SceneStreamer::OnDestroy() { SceneManager::RemoveSceneChangeListener(sceneChangeListener); }

void SceneStreamer::Derive()
{
    m_loaded.clear();
    m_loading.clear();
    for (const auto& [name, piece] : pieces) (piece.loading ? m_loading : m_loaded).insert(name);
}

// A single load removes every piece with the scene it replaces, so the streamer forgets them all
// and a later visit loads them again. Loads still under way belong to the world being left: they
// are cancelled rather than let wake into the next one, and end as failed loads.
void SceneStreamer::OnSceneChange()
{
    std::vector<Ref<Scene>> underWay;
    for (const auto& [name, piece] : pieces)
        if (piece.loading) underWay.push_back(piece.scene);
    pieces.clear();
    Derive();
    for (const Ref<Scene>& scene : underWay) SceneManager::UnloadScene(scene);
}

void SceneStreamer::SetCurrent(const std::string& sceneName)
{
    if (sceneName.empty() || sceneName == m_currentSceneName) return;
    Log::Info("Scene Streamer: Setting current scene to " + sceneName + ".");
    StartRoutine(LoadCurrent(sceneName));
}

bool SceneStreamer::IsLoaded(const std::string& sceneName) const { return m_loaded.contains(sceneName); }

void SceneStreamer::Load(const std::string& sceneName) { Load(sceneName, nullptr, 0); }

// One load per piece: a request for a piece still loading waits for that load, as its first
// request does.
void SceneStreamer::Load(const std::string& sceneName, InternalLoadedHandler loadedHandler, int distance)
{
    auto it = pieces.find(sceneName);
    if (it == pieces.end()) {
        Log::Info("Scene Streamer: Loading " + sceneName);
        auto op = SceneManager::LoadSceneAsync(sceneName, LoadSceneMode::Additive);
        Piece& piece = pieces[sceneName];
        piece.loading = op;
        piece.scene = op->scene;
        if (loadedHandler) piece.waiting.emplace_back(std::move(loadedHandler), distance);
        Derive();
        StartRoutine(LoadAdditive(sceneName, std::move(op)));
    } else if (it->second.loading) {
        if (loadedHandler) it->second.waiting.emplace_back(std::move(loadedHandler), distance);
    } else if (loadedHandler) {
        loadedHandler(sceneName, distance);
    }
}

void SceneStreamer::FinishLoad(const std::string& sceneName, InternalLoadedHandler loadedHandler, int distance)
{
    pieces[sceneName].loading.reset();
    Derive();
    onLoaded.Invoke(sceneName);
    if (loadedHandler) loadedHandler(sceneName, distance);
}

void SceneStreamer::CountPlaced(const std::string& sceneName, GameObject& root)
{
    if (pieces.contains(sceneName)) return;
    pieces[sceneName].placed = &root;
    FinishLoad(sceneName, nullptr, 0);
}

void SceneStreamer::UnloadFarScenes()
{
    const std::set<std::string> loaded = m_loaded;
    for (const std::string& name : loaded) Unload(name);
}

// A loaded piece goes with its whole scene, at once, so that pieces loaded and unloaded over a long
// drive leave no empty scenes behind; a piece still loading is cancelled and leaves nothing; a
// piece placed with the world loses its root alone.
void SceneStreamer::Unload(const std::string& sceneName)
{
    Log::Info("Scene Streamer: Unloading scene " + sceneName);
    auto it = pieces.find(sceneName);
    if (it == pieces.end()) return;
    Piece piece = std::move(it->second);
    pieces.erase(it);
    Derive();
    if (piece.loading && !piece.loading->isDone) cancelled.push_back(piece.loading);
    if (piece.scene) SceneManager::UnloadScene(piece.scene);
    else if (GameObject* root = piece.placed.Get()) Destroy(root);
}

void SceneStreamer::LoadScene(const std::string& sceneName) { instance()->Load(sceneName, nullptr, 0); }

void SceneStreamer::UnloadScene(const std::string& sceneName) { instance()->Unload(sceneName); }

// A load that ends with an error (no such scene, or its scene unloaded by someone else before it
// was in) leaves the piece out and raises nothing; one Unload cancelled ends without a word.
Routine SceneStreamer::LoadAdditive(std::string sceneName, std::shared_ptr<AsyncOperation> op)
{
    onLoading.Invoke(sceneName, op);
    // A loop rather than WaitUntil with op captured: GCC 12 destroys a lambda made inside a co_await
    // expression twice, which releases a captured shared_ptr once too often.
    while (!op->isDone) co_await NextFrame();
    if (std::erase(cancelled, op)) co_return;
    auto it = pieces.find(sceneName);
    const bool ours = it != pieces.end() && it->second.loading == op;
    if (!op->error.empty()) {
        if (ours) {
            pieces.erase(it);
            Derive();
        }
        Log::Error("Scene Streamer: Failed to load " + sceneName + ": " + op->error);
        co_return;
    }
    if (!ours) co_return;  // counted as in some other way meanwhile (FinishLoad)
    auto waiting = std::move(it->second.waiting);
    FinishLoad(sceneName, nullptr, 0);
    for (auto& [handler, distance] : waiting) handler(sceneName, distance);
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
