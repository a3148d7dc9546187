#include "game/creatures/AggressiveAI.h"

#include "engine/audio/AudioSource.h"
#include "game/player/FpsHealth.h"

void AggressiveAI::Describe(TypeInfo<AggressiveAI>& t)
{
    t.Inherit<AIController>()
        .Op("SetState", &AggressiveAI::SetState)
        .Op("MoveToPlayerState", &AggressiveAI::MoveToPlayerState)
        .Op("AttackState", &AggressiveAI::AttackState);
}

void AggressiveAI::CheckDistance()
{
    const float d = distancePlayer, h = distanceHome;
    if (d < detectRange) SetState(d < actionRange ? 3 : 2);
    else SetState(h > 3 ? 1 : 0);
}

void AggressiveAI::SetState(int f)
{
    if (f == setState) return;
    switch (f) {
    case 0: IdleState(); break;
    case 1:
        IdleState();
        // Never cancelled: should the player come in meanwhile, the call still turns the creature
        // home, and the next frame's check sends it back after the player.
        Invoke("MoveToHomeState", 3);
        break;
    case 2: MoveToPlayerState(); break;
    case 3: AttackState(); break;
    default: break;
    }
    setState = f;
}

void AggressiveAI::MoveToPlayerState()
{
    SetAnimation(2);
    SetSpeed(aiSpeed);
    targetTransform = playerTransform;
    SetSound(1);
}

void AggressiveAI::AttackState()
{
    SetAnimation(3);
    SetSpeed(aiSpeed);
    targetTransform = playerTransform;
    SetSound(2);
}

void AggressiveAI::Attack()
{
    if (!(distancePlayer < actionRange + 1)) return;
    FpsHealth* health = WorldContext::Get<FpsHealth>();
    if (!health) return;
    if (health->currentHealth <= 0)
        if (AudioSource* source = aSource.Get()) source->mute = true;
    health->GetDamage(float(aiDamage));
}
