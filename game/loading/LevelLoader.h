#pragma once
// Every scene change: shows the loading canvas and replaces every loaded scene by the new one. The
// world's loader (WorldContext) is the one enabled last; LoadLevel makes one when the scene has none.

#include "engine/core/Behaviour.h"

#include <string>

class Slider;

class LevelLoader : public Behaviour {
public:
    std::string s;  // the scene the last LoadLevel asked for

    static void LoadLevel(const std::string& levelName);
    static void Describe(TypeInfo<LevelLoader>& t);

protected:
    void OnEnable() override;

private:
    Routine LoadLevelSequence();

    Ref<Slider> loadingBar;  // on the loading canvas LoadLevel shows
};
