/*
 * Takes the audio source once in Start and sends the four sound operations through PlayOnce, which
 * plays a clip over the running move sound without replacing it.
 */
#include "game/creatures/AISounds.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/FieldCodecs.h"

void AISounds::Describe(TypeInfo<AISounds>& t)
{
    t.Field("moveSound", &AISounds::moveSound)
        .Field("damageSound", &AISounds::damageSound)
        .Field("dieSound", &AISounds::dieSound)
        .Field("attackSound", &AISounds::attackSound)
        .Op("MoveSound", &AISounds::MoveSound)
        .Op("DamageSound", &AISounds::DamageSound)
        .Op("DieSound", &AISounds::DieSound)
        .Op("AttackSound", &AISounds::AttackSound);
}

void AISounds::Start()
{
    a = GetComponent<AudioSource>();
    if (AudioSource* source = a.Get()) {
        source->clip = moveSound;
        source->Play();
    }
}

void AISounds::PlayOnce(const std::shared_ptr<AudioClip>& clip)
{
    // The source is empty until Start has run, and a designer may leave a clip unset; either way
    // the call is silent.
    if (AudioSource* source = a.Get(); source && clip) source->PlayOneShot(clip);
}

void AISounds::MoveSound() { PlayOnce(moveSound); }

void AISounds::DamageSound() { PlayOnce(damageSound); }

void AISounds::DieSound() { PlayOnce(dieSound); }

void AISounds::AttackSound() { PlayOnce(attackSound); }
