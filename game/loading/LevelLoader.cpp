/*
 * Changes scenes from one static call: LoadLevel puts up the loading canvas, hands its bar and the
 * scene's name to the world's loader, and starts the routine there that loads the scene and moves
 * the bar.
 */
#include "game/loading/LevelLoader.h"

#include "engine/core/Engine.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Log.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneManager.h"
#include "engine/ui/Slider.h"

void LevelLoader::Describe(TypeInfo<LevelLoader>& t) { t.InWorld<LevelLoader>(); }

void LevelLoader::OnEnable() { WorldContext::Set<LevelLoader>(this); }

void LevelLoader::LoadLevel(const std::string& levelName)
{
    // A paused game's time scale would otherwise carry over into the new scene.
    Time::timeScale = 1;
    GameObject* canvas = Resources::LoadTemplate("CanvasLoading");
    Slider* bar = canvas ? Instantiate(*canvas)->GetComponentInChildren<Slider>(true) : nullptr;
    LevelLoader* loader = WorldContext::Get<LevelLoader>();
    if (!loader) {
        // Every scene should hold a loader; without one the change would never happen.
        Log::Warning("LevelLoader: this scene has none; making one to load \"" + levelName + "\"");
        loader = GameObject::Create("LevelLoader")->AddComponent<LevelLoader>();
    }
    if (canvas) loader->loadingBar = bar;
    loader->s = levelName;
    loader->StartRoutine(loader->LoadLevelSequence());
}

Routine LevelLoader::LoadLevelSequence()
{
    co_await WaitRealSeconds(0.35);
    auto op = SceneManager::LoadSceneAsync(s, LoadSceneMode::Single);
    while (!op->isDone) {
        // Progress 0.9 already fills the bar: 0.45 shows as 0.5.
        if (loadingBar) loadingBar->value = op->progress / 0.9f;
        co_await NextFrame();
    }
}
