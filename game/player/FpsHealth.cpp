/*
 * Runs the player's health as a countdown and a gap: a hit restarts the countdown and lowers
 * health, and Update first regenerates, then passes the result to the HUD. Both damage calls end
 * in the one-argument GetDamage, which calls GameOver once health reaches zero. From then on hits
 * and regeneration do nothing until RewContinue restores health. The HUD and the spawner are
 * looked up at each use and skipped when absent.
 */
#include "game/player/FpsHealth.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/world/CreatureSpawns.h"
#include "game/world/HudDisplay.h"

#include <algorithm>
#include <cmath>

void FpsHealth::Describe(TypeInfo<FpsHealth>& t)
{
    t.InWorld<FpsHealth>();

    t.Field("playerHealth", &FpsHealth::playerHealth)
        .Field("currentHealth", &FpsHealth::currentHealth)
        .Field("regenerationHPcd", &FpsHealth::regenerationHPcd)
        .Field("damageSound", &FpsHealth::damageSound)
        .Field("damageSoundVolume", &FpsHealth::damageSoundVolume)
        .Op("GetDamage", static_cast<void (FpsHealth::*)(float)>(&FpsHealth::GetDamage))
        .Op("RewContinue", &FpsHealth::RewContinue)
        .Op("GameOver", &FpsHealth::GameOver);
}

void FpsHealth::OnCreate()
{
    GameObject* holder = GameObject::Create("GameObject", gameObject().GetScene());
    aSource = holder->AddComponent<AudioSource>();
    aSource->playOnAwake = false;
    aSource->volume = damageSoundVolume;
}

void FpsHealth::Update()
{
    RegenerationHP();
    if (HudDisplay* hud = WorldContext::Get<HudDisplay>())
        hud->SetHealth(currentHealth, playerHealth,
                       currentHealth > 0 && currentHealth < playerHealth && regenerationHPcd <= 0);
    if (currentHealth < kOverlayFull)
        if (HudDisplay* hud = WorldContext::Get<HudDisplay>())
            hud->SetDamage(std::clamp(1 - currentHealth / kOverlayFull, 0.f, 1.f));
}

void FpsHealth::RegenerationHP()
{
    if (currentHealth <= 0 || currentHealth >= playerHealth) return;
    // At health 40 of 100, a 0.02 s frame adds 60 * 0.004 = 0.24. The clamp keeps a frame longer
    // than kRegenerationTime from overshooting the maximum.
    if (regenerationHPcd > 0) regenerationHPcd -= Time::deltaTime;
    else currentHealth += (playerHealth - currentHealth) * std::clamp(Time::deltaTime / kRegenerationTime, 0.f, 1.f);
}

void FpsHealth::GetDamage(float damage)
{
    // Hits after death stop here, so neither the sound nor GameOver repeats.
    if (currentHealth <= 0) return;
    regenerationHPcd = kRegenerationDelay;
    currentHealth = std::max(currentHealth - damage, 0.0f);  // a dead player has none left, not less
    // A hit is heard: the sound the player would otherwise miss when a creature bites from behind.
    if (AudioSource* s = aSource.Get(); s && damageSound) s->PlayOneShot(damageSound);
    if (currentHealth <= 0) GameOver();
}

void FpsHealth::GetDamage(float damage, const Vec3& from)
{
    // Marked before the damage is applied, so the killing hit still shows its side.
    if (currentHealth > 0)
        if (HudDisplay* hud = WorldContext::Get<HudDisplay>()) hud->ShowHit(Bearing(transform(), from));
    GetDamage(damage);
}

float FpsHealth::Bearing(const Transform& player, const Vec3& from)
{
    const Vec3 d = from - player.Position();
    // A point 3 ahead and 3 to the right gives atan2(3, 3), 45 degrees.
    const float ahead = glm::dot(d, player.Forward()), right = glm::dot(d, player.Right());
    if (ahead == 0 && right == 0) return 0;
    return glm::degrees(std::atan2(right, ahead));
}

void FpsHealth::GameOver()
{
    Log::Info("GameOver");
    if (HudDisplay* hud = WorldContext::Get<HudDisplay>()) hud->ShowGO(true);
}

void FpsHealth::RewContinue()
{
    currentHealth = kOverlayFull;
    if (HudDisplay* hud = WorldContext::Get<HudDisplay>()) {
        // Update leaves the overlay alone at kOverlayFull, so it has to be cleared here.
        hud->SetDamage(0);
        hud->ShowGO(false);
    }
    if (CreatureSpawns* spawner = WorldContext::Get<CreatureSpawns>()) {
        spawner->StopSpawn();
        spawner->StartSpawn();
    }
}
