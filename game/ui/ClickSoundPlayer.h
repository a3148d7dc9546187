#pragma once
// The game's one click sound, played by every button that clicks. Its object is made on the first
// click of the world and, persistent, lives until the world ends.

#include "engine/core/Behaviour.h"

#include <memory>

class AudioClip;
class AudioSource;

class ClickSoundPlayer : public Behaviour {
public:
    std::shared_ptr<AudioClip> clickClip;

    static void PlayClick();
    static void Describe(TypeInfo<ClickSoundPlayer>& t);
    static void ResetStatics();  // when the world ends: the next click makes the object again

protected:
    void OnCreate() override;

private:
    static inline Ref<AudioSource> aSource;
    static inline Ref<ClickSoundPlayer> clickSound;
    static inline bool init = false;
};
