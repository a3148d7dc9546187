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
    if (d < detectRange) SetState(d < actionRange ? 2 : 0);
    else SetState(h > 3 ? 1 : 0);
}

void TimidAI::SetState(int f)
{
    if (f == setState) return;
    switch (f) {
    case 0: IdleState(); break;
    case 1:
        IdleState();
        Invoke("MoveToHomeState", 3);  // never cancelled, as the aggressive one's
        break;
    case 2: MoveFromPlayerState(); break;
    default: break;
    }
    setState = f;
}

// The markers are shared: a marker drawn again by another creature moves, and every creature
// running to it follows on its next tick. A failed query still moves the marker, to whatever the
// query left in the point: the query point itself.
void TimidAI::MoveFromPlayerState()
{
    setState = 2;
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
    SetAnimation(2);
    SetSpeed(aiSpeed);
    SetSound(1);
}

void TimidAI::SafepointState()
{
    SetAnimation(3);
    SetSpeed(aiSpeed * 1.5f);
    targetTransform = playerTransform;
}
