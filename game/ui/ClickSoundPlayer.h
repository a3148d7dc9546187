#pragma once
// The game's one click sound, played by every button that clicks. Its object, the world's
// ClickSoundPlayer (WorldContext), is made on the first click of the world and, persistent, lives
// until the world ends.

#include "engine/core/Behaviour.h"

#include <memory>

class AudioClip;

class ClickSoundPlayer : public Behaviour {
public:
    std::shared_ptr<AudioClip> clickClip;

    static void PlayClick();
    static void Describe(TypeInfo<ClickSoundPlayer>& t);

protected:
    void OnCreate() override;
};
