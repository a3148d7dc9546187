#pragma once
// Asynchronous scene loading: the file and the templates it names are read and parsed on a worker
// thread; on the main thread, a slice per frame, the templates not yet loaded are built, then the
// scene's objects are made, asleep, then the scene wakes root by root. Progress reaches 0.9 when
// every object is made, and the operation is done (progress 1) when every object is awake. A single
// load replaces every loaded scene but the persistent one; an additive load joins them. Unloading a
// scene that is still loading cancels its load and leaves nothing of it behind.

#include "engine/core/Scene.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

enum class LoadSceneMode { Single, Additive };

class AsyncOperation {
public:
    float progress = 0;  // 0..1
    bool isDone = false;
    std::string sceneName;
    std::string error;  // set when the scene could not be loaded or its load was cancelled
    Ref<Scene> scene;   // from the request on; reads empty once unloaded (or when the load failed)
};

class SceneManager {
public:
    static void Install();  // registers the per-frame loading step with the engine (after Engine::Init); again: nothing
    static bool Installed();  // since Install, until Engine::Shutdown
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name,
                                                          LoadSceneMode mode = LoadSceneMode::Single);
    static bool LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);  // now, on this thread
    static bool UnloadScene(const std::string& name);    // every scene of that name, loaded or loading, now
    static bool UnloadScene(Ref<Scene> scene);           // destroys its objects now; cancels its load
    static std::vector<std::string> LoadedSceneNames();  // persistent scene excluded
    static bool IsLoaded(const std::string& name);
    static void Step();  // one frame of loading work

    // Run when a single load is about to replace the loaded scenes, before any of them goes; a
    // listener may unload scenes or start loads. Cleared when the engine shuts down.
    static int AddSceneChangeListener(std::function<void()> fn);  // an id for RemoveSceneChangeListener
    static void RemoveSceneChangeListener(int id);

    static inline int objectsPerSlice = 4000;  // object steps (build or wake) per frame at most
    static inline double sliceBudgetMs = 2.5;  // and at most this much main-thread time
    static inline double lastSliceMs = 0;      // main-thread time of the last loading frame
    // The same slice in the main thread's own processor time: less than lastSliceMs when the
    // system ran something else on its core meanwhile.
    static inline double lastSliceCpuMs = 0;
    // With a fixed frame time the frame after a request waits for its parse, and slices are
    // counted in objects only (never in time), so runs repeat exactly.
    static inline bool waitForParse = false;
};
