#include "game/loading/LevelLoader.h"

#include "engine/core/Engine.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Log.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneManager.h"
#include "engine/ui/Slider.h"

void LevelLoader::Describe(TypeInfo<LevelLoader>&) {}

void LevelLoader::OnEnable() { levelLoader = this; }

void LevelLoader::ResetStatics()
{
    s.clear();
    loadingBar = nullptr;
    levelLoader = nullptr;
}

void LevelLoader::LoadLevel(const std::string& levelName)
{
    Time::timeScale = 1;
    if (GameObject* canvas = Resources::LoadTemplate("CanvasLoading"))
        loadingBar = Instantiate(*canvas)->GetComponentInChildren<Slider>(true);
    s = levelName;
    if (!levelLoader) {
        // Every scene should hold a loader; without one the change would never happen.
        Log::Warning("LevelLoader: this scene has none; making one to load \"" + levelName + "\"");
        GameObject::Create("LevelLoader")->AddComponent<LevelLoader>();
    }
    levelLoader->StartRoutine(levelLoader->LoadLevelSequence());
}

Routine LevelLoader::LoadLevelSequence()
{
    co_await WaitRealSeconds(0.35);
    auto op = SceneManager::LoadSceneAsync(s, LoadSceneMode::Single);
    while (!op->isDone) {
        if (loadingBar) loadingBar->value = op->progress / 0.9f;
        co_await NextFrame();
    }
}
