/*
 * Picks a state each frame from the distances the base class last measured, and runs its entry
 * actions on a change. The entries choose the target and leave the steering to the base class's
 * move loop. Attack is separate from the state and measures reach by its own, wider limit.
 */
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
    // With the default ranges, 1.5 gives Attack, exactly 2 gives Approach, and 20 or more leaves
    // the choice to the distance from home, where 3 is still Idle.
    if (d < detectRange) SetState(d < actionRange ? AiState::Attack : AiState::Approach);
    else SetState(h > 3 ? AiState::ReturnHome : AiState::Idle);
}

void AggressiveAI::SetState(AiState f)
{
    if (f == setState) return;
    switch (f) {
    case AiState::Idle: IdleState(); break;
    case AiState::ReturnHome:
        IdleState();
        // Never cancelled: should the player come in meanwhile, the call still turns the creature
        // home, and the next frame's check sends it back after the player.
        Invoke("MoveToHomeState", 3);
        break;
    case AiState::Approach: MoveToPlayerState(); break;
    case AiState::Attack: AttackState(); break;
    default: break;
    }
    setState = f;
}

void AggressiveAI::MoveToPlayerState()
{
    SetAnimation(CreatureAnimation::Walk);
    SetSpeed(aiSpeed);
    targetTransform = playerTransform;
    SetSound(CreatureSound::Walk);
}

void AggressiveAI::AttackState()
{
    SetAnimation(CreatureAnimation::Attack);
    SetSpeed(aiSpeed);
    targetTransform = playerTransform;
    SetSound(CreatureSound::Attack);
}

void AggressiveAI::Attack()
{
    // With actionRange 2 the bite lands at any distance below 3, so a small step back after the
    // attack began does not avoid it.
    if (!(distancePlayer < actionRange + 1)) return;
    FpsHealth* health = WorldContext::Get<FpsHealth>();
    if (!health) return;
    if (health->currentHealth <= 0)
        if (AudioSource* source = aSource.Get()) source->mute = true;
    health->GetDamage(float(aiDamage), transform().Position());
}
