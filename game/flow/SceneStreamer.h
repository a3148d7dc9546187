#pragma once
// The one service that streams world pieces: it loads pieces additively in the background, keeps
// the names of the pieces loaded and loading, and can make one piece current (load it, wait for the
// loads to settle, then unload every loaded piece). It lives on a persistent object and survives
// scene changes; leaving the world (a single load) forgets the pieces it removes.

#include "engine/core/Behaviour.h"
#include "game/flow/StringEvent.h"

#include <functional>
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

    // The singleton; the first get without one makes a persistent "Scene Loader" object with a
    // streamer on it.
    static SceneStreamer* instance();
    static void SetInstance(SceneStreamer* streamer);

    static void Describe(TypeInfo<SceneStreamer>& t);  // fields and named operations

    void SetCurrent(const std::string& sceneName);  // loads it, then unloads every loaded piece
    bool IsLoaded(const std::string& sceneName) const;
    void Load(const std::string& sceneName);
    void Load(const std::string& sceneName, InternalLoadedHandler loadedHandler, int distance);
    void FinishLoad(const std::string& sceneName, InternalLoadedHandler loadedHandler, int distance);
    void UnloadFarScenes();
    void Unload(const std::string& sceneName);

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
    Routine LoadAdditive(std::string sceneName, InternalLoadedHandler loadedHandler, int distance);
    Routine LoadCurrent(std::string sceneName);
    void OnSceneChange();

    std::string m_currentSceneName;
    std::set<std::string> m_loaded;
    std::set<std::string> m_loading;
    static inline Ref<SceneStreamer> s_instance;

    std::vector<std::shared_ptr<AsyncOperation>> underWay;  // this streamer's loads not yet done
    int sceneChangeListener = 0;
};
