#include "game/creatures/TimidAI.h"

#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavArea.h"
#include "engine/nav/Navigation.h"
#include "game/creatures/AISafePoints.h"

void TimidAI::Describe(TypeInfo<TimidAI>& t)
{
    t.Inherit<AIController>()
        .Op("SetState", &TimidAI::SetState)
        .Op("MoveFromPlayerState", &TimidAI::MoveFromPlayerState)
        .Op("SafepointState", &TimidAI::SafepointState);
}

void TimidAI::CheckDistance()
{
    const float d = distancePlayer, h = distanceHome;
    if (d < detectRange) SetState(d < actionRange ? AiState::Flee : AiState::Idle);
    else SetState(h > 3 ? AiState::ReturnHome : AiState::Idle);
}

void TimidAI::SetState(AiState f)
{
    if (f == setState) return;
    switch (f) {
    case AiState::Idle: IdleState(); break;
    case AiState::ReturnHome:
        IdleState();
        Invoke("MoveToHomeState", 3);  // never cancelled, as the aggressive one's
        break;
    case AiState::Flee: MoveFromPlayerState(); break;
    default: break;
    }
    setState = f;
}

// The markers are shared: a marker drawn again by another creature moves, and every creature
// running to it follows on its next tick. A failed query still moves the marker, to whatever the
// query left in the point: the query point itself.
void TimidAI::MoveFromPlayerState()
{
    setState = AiState::Flee;
    const Vec3 at = transform().Position();
    const float x = Random::Range(at.x - kFleeSpread, at.x + kFleeSpread);
    const float z = Random::Range(at.z - kFleeSpread, at.z + kFleeSpread);
    Vec3 point(x, kFleeQueryY, z);
    Navigation::SamplePosition(point, kFleeQueryRadius, NavAreaBit(NavAreaGround), point);
    const int index = Random::Range(0, 5);
    if (AISafePoints* safe = WorldContext::Get<AISafePoints>())
        if (index < int(safe->safePointList.size()))
            if (GameObject* marker = safe->safePointList[size_t(index)].Get()) {
                marker->transform().SetPosition(point);
                targetTransform = marker;
            }
    SetAnimation(CreatureAnimation::Walk);
    SetSpeed(aiSpeed);
    SetSound(CreatureSound::Walk);
}

void TimidAI::SafepointState()
{
    SetAnimation(CreatureAnimation::Attack);
    SetSpeed(aiSpeed * 1.5f);
    targetTransform = playerTransform;
}
