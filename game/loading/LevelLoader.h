#pragma once
// Every scene change: shows the loading canvas and replaces every loaded scene by the new one.

#include "engine/core/Behaviour.h"

#include <string>

class Slider;

class LevelLoader : public Behaviour {
public:
    static inline std::string s;  // the scene the last LoadLevel asked for

    static void LoadLevel(const std::string& levelName);
    static void Describe(TypeInfo<LevelLoader>& t);
    static void ResetStatics();  // when the world ends: no loader, no bar, no scene asked for

protected:
    void OnEnable() override;

private:
    Routine LoadLevelSequence();

    static inline Ref<Slider> loadingBar;
    static inline Ref<LevelLoader> levelLoader;
};
