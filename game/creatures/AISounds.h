#pragma once
// A fighting creature's voice: on its first frame its audio source starts the move sound; the other
// sounds are one-shots over whatever the source plays, for the creature and its animation events.

#include "engine/core/Behaviour.h"

#include <memory>

class AudioClip;
class AudioSource;

class AISounds : public Behaviour {
public:
    std::shared_ptr<AudioClip> moveSound;
    std::shared_ptr<AudioClip> damageSound;
    std::shared_ptr<AudioClip> dieSound;
    std::shared_ptr<AudioClip> attackSound;
    Ref<AudioSource> a;  // the object's source, taken on the first frame

    static void Describe(TypeInfo<AISounds>& t);

    void MoveSound();
    void DamageSound();
    void DieSound();
    void AttackSound();

protected:
    void Start() override;

private:
    void PlayOnce(const std::shared_ptr<AudioClip>& clip);
};
