#pragma once
// The one service that streams world pieces: it loads pieces additively in the background, knows
// each piece by its load and the scene that load makes, and can make one piece current (load it,
// wait for the loads to settle, then unload every loaded piece). A repeat request for a piece still
// loading joins that load; unloading a piece still loading cancels it. It lives on a persistent
// object, is the world's SceneStreamer in the world context, and survives scene changes; leaving
// the world (a single load) forgets the pieces it removes.

#include "engine/core/Behaviour.h"
#include "engine/core/Scene.h"
#include "game/flow/StringEvent.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// Told when a requested piece is in: the piece's name and the distance given with the request.
using InternalLoadedHandler = std::function<void(const std::string& sceneName, int distance)>;

class SceneStreamer : public Behaviour {
public:
    float maxLoadWaitTime = 10;  // real seconds the current-scene sequence waits for loads, twice
    StringAsyncEvent onLoading;  // a piece starts loading: its name and its load operation
    StringEvent onLoaded;        // a piece has finished loading: its name

    // The world's streamer (WorldContext::Get<SceneStreamer>()); without one, first makes a
    // persistent "Scene Loader" object with a streamer on it.
    static SceneStreamer* instance();

    static void Describe(TypeInfo<SceneStreamer>& t);  // fields and named operations

    void SetCurrent(const std::string& sceneName);  // loads it, then unloads every loaded piece
    bool IsLoaded(const std::string& sceneName) const;
    void Load(const std::string& sceneName);
    void Load(const std::string& sceneName, InternalLoadedHandler loadedHandler, int distance);
    void FinishLoad(const std::string& sceneName, InternalLoadedHandler loadedHandler, int distance);
    void UnloadFarScenes();
    void Unload(const std::string& sceneName);
    // A piece placed with the world: its root counts as the loaded piece (FinishLoad, no handler),
    // and unloading the piece destroys that root alone.
    void CountPlaced(const std::string& sceneName, GameObject& root);

    static void LoadScene(const std::string& sceneName);    // instance()->Load(sceneName, none, 0)
    static void UnloadScene(const std::string& sceneName);  // instance()->Unload(sceneName)

    // what the streamer holds, for its callers' checks
    const std::string& CurrentSceneName() const { return m_currentSceneName; }
    const std::set<std::string>& Loaded() const { return m_loaded; }
    const std::set<std::string>& Loading() const { return m_loading; }

#ifdef NDEBUG
    static constexpr bool kDebugBuild = false;  // the timed-out warnings are logged in debug builds only
#else
    static constexpr bool kDebugBuild = true;
#endif

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    // One piece the streamer holds: loading while `loading` is set, loaded once it is not.
    struct Piece {
        std::shared_ptr<AsyncOperation> loading;  // the load under way
        Ref<Scene> scene;                         // the scene the load makes (none for a placed piece)
        Ref<GameObject> placed;                   // a piece placed with the world: its root
        std::vector<std::pair<InternalLoadedHandler, int>> waiting;  // requests told when it is in
    };

    Routine LoadAdditive(std::string sceneName, std::shared_ptr<AsyncOperation> op);
    Routine LoadCurrent(std::string sceneName);
    void OnSceneChange();
    void Derive();  // m_loaded and m_loading from the pieces

    std::string m_currentSceneName;
    std::set<std::string> m_loaded;
    std::set<std::string> m_loading;

    std::map<std::string, Piece> pieces;
    std::vector<std::shared_ptr<AsyncOperation>> cancelled;  // loads Unload called off, ended quietly
    int sceneChangeListener = 0;
};
