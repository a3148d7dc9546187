#pragma once
// Asynchronous scene loading: the file is read and parsed on a worker thread, its objects are made
// on the main thread a slice per frame, and the scene is activated when all are made. Progress
// reaches 0.9 when the data is ready and only activation remains, and the operation is done after
// activation. A single load replaces every loaded scene but the persistent one; an additive load
// joins them.

#include <memory>
#include <string>
#include <vector>

class Scene;

enum class LoadSceneMode { Single, Additive };

class AsyncOperation {
public:
    float progress = 0;     // 0..1
    bool isDone = false;
    std::string sceneName;
    std::string error;      // set when the scene could not be loaded (the loaded scenes are kept)
    Scene* scene = nullptr;  // once activated
};

class SceneManager {
public:
    static void Install();  // registers the per-frame loading step with the engine (after Engine::Init); again: nothing
    static bool Installed();  // since Install, until Engine::Shutdown
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name,
                                                          LoadSceneMode mode = LoadSceneMode::Single);
    static bool LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);  // now, on this thread
    static bool UnloadScene(const std::string& name);    // destroys its objects now
    static std::vector<std::string> LoadedSceneNames();   // persistent scene excluded
    static bool IsLoaded(const std::string& name);
    static void Step();                                   // one frame of loading work

    static inline int objectsPerSlice = 4000;             // object steps handled per frame at most
    static inline double sliceBudgetMs = 3.0;             // and at most this much main-thread time
    static inline double lastSliceMs = 0;                 // main-thread time of the last loading frame
    // With a fixed frame time the frame after a request waits for its parse, so runs repeat exactly.
    static inline bool waitForParse = false;
};
