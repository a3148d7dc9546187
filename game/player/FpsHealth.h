#pragma once
// The player's health, on the player's root object next to the FpsController (which adds it when
// the object lacks one). Hits lower it; five seconds after the last one it closes the gap to the
// maximum by a fifth of it per second; below 100 the HUD's damage overlay shows the more the lower
// it is; at zero the game is over until a continue gives it back. The HUD is told the health every
// frame and the side each hit came from.

#include "engine/audio/AudioClip.h"
#include "engine/core/Behaviour.h"

#include <memory>

class AudioSource;

class FpsHealth : public Behaviour {
public:
    float playerHealth = 100;    // maximum; regeneration aims at it
    float currentHealth = 100;   // 0 or below: the game is over
    float regenerationHPcd = 0;  // seconds before regeneration may resume
    bool startGameOver = false;
    std::shared_ptr<AudioClip> damageSound;  // played by each hit
    float damageSoundVolume = 1;
    Ref<AudioSource> aSource;  // on an object of its own, made at creation

    static constexpr float kRegenerationDelay = 5;  // seconds after a hit
    static constexpr float kRegenerationTime = 5;   // time constant of the approach
    static constexpr float kOverlayFull = 100;      // health at which the overlay is clear

    static void Describe(TypeInfo<FpsHealth>& t);

    void GetDamage(float damage);
    void GetDamage(float damage, const Vec3& from);  // the same, the HUD marking the side the hit came from
    void RewContinue();  // after game over: full health, the overlay clear, play again, the creatures renewed
    void GameOver();
    void RegenerationHP();

    // Degrees clockwise, seen from above, from the way the player faces to the point from: 0 ahead,
    // 90 on his right, 180 behind, -90 on his left.
    static float Bearing(const Transform& player, const Vec3& from);

protected:
    void OnCreate() override;
    void Update() override;
};
