/*
 * Keeps a creature's references, distances and last applied values, while the choice of state is
 * left to an overriding CheckDistance. Start finds the parts and begins a loop in which each tick
 * schedules the next. The state entries only change targetTransform, speed, animation and sound;
 * the agent hears of a new target at the next tick. Despawning ends the loop, and being enabled
 * again restarts it.
 */
#include "game/creatures/AIController.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavAgent.h"
#include "game/mushrooms/SpawnManager.h"
#include "game/player/FpsController.h"

#include <cmath>

void AIController::Describe(TypeInfo<AIController>& t)
{
    t.Field("aiSpeed", &AIController::aiSpeed)
        .Field("aiDamage", &AIController::aiDamage)
        .Field("actionRange", &AIController::actionRange)
        .Field("detectRange", &AIController::detectRange)
        .Field("keepOff", &AIController::keepOff)
        .Field("walkClip", &AIController::walkClip)
        .Field("attackClip", &AIController::attackClip)
        .Op("InitAi", &AIController::InitAi)
        .Op("MoveAI", &AIController::MoveAI)
        .Op("DespawnAI", &AIController::DespawnAI)
        .Op("SetSpeed", &AIController::SetSpeed)
        .Op("SetAnimation", &AIController::SetAnimation)
        .Op("SetSound", &AIController::SetSound)
        .Op("IdleState", &AIController::IdleState)
        .Op("MoveToHomeState", &AIController::MoveToHomeState);
}

void AIController::Start()
{
    // The order matters: MoveAI uses the references InitAi finds, and takes the first measurement.
    // With distancePlayer still 0, a distance check would find the player within actionRange.
    InitAi();
    MoveAI();
    PostStart();
}

void AIController::InitAi()
{
    aiTransform = &gameObject();
    aiAnimator = gameObject().GetComponentInChildren<Animator>();
    aiNavMeshAgent = GetComponent<NavAgent>();
    if (FpsController* player = FpsController::fpsController()) playerTransform = &player->gameObject();

    // The marker is an object of its own, so it stays put while the creature walks, and OnDestroy
    // has to remove it. As the first target it keeps the agent where it already stands.
    GameObject* home = GameObject::Create("Home of " + gameObject().name, gameObject().GetScene());
    home->transform().SetPosition(transform().Position());
    homeTransform = home;
    targetTransform = home;

    aSource = GetComponent<AudioSource>();
    if (AudioSource* source = aSource.Get()) source->mute = false;
}

void AIController::MoveAI()
{
    // The tick still pending after DespawnAI ends here, before the Invoke below, and so the loop
    // stops.
    if (despawned) return;
    const Vec3 at = transform().Position();
    if (GameObject* player = playerTransform.Get()) distancePlayer = glm::distance(at, player->transform().Position());
    if (GameObject* home = homeTransform.Get()) distanceHome = glm::distance(at, home->transform().Position());
    if (NavAgent* agent = aiNavMeshAgent.Get())
        if (GameObject* target = targetTransform.Get()) agent->SetDestination(target->transform().Position());
    Invoke("MoveAI", 0.1f);
}

// A copy the pool hands out again within a tenth of a second of its return still has the old
// loop's tick pending; that tick is dropped so the restarted loop is the only one.
void AIController::OnEnable()
{
    // On the first enable despawned is still false, so the loop is left to Start, which finds the
    // parts first.
    if (despawned) {
        despawned = false;
        CancelInvoke("MoveAI");
        MoveAI();
    }
    // Forgetting the last values lets the next requests through the change checks. Even speed 0
    // passes, as it differs from -1 by 1.
    setSpeed = -1;
    setAnimation = CreatureAnimation::Unset;
    setState = AiState::Unset;
    setSound = CreatureSound::Unset;
}

void AIController::Update() { CheckDistance(); }

// After the agents and the player have moved this frame (KeepOff.h).
void AIController::LateUpdate()
{
    GameObject* player = playerTransform.Get();
    if (despawned || !player) return;
    keeper.distance = keepOff;
    keeper.Step(transform(), player->transform().Position(), setState == AiState::Attack);
}

void AIController::OnDestroy()
{
    if (GameObject* home = homeTransform.Get()) Destroy(home);
}

void AIController::DespawnAI()
{
    // Set before the hand-back, so that OnEnable knows to restart the loop when the pool gives
    // this copy out again.
    despawned = true;
    SpawnManager::Despawn(&gameObject());
}

void AIController::IdleState()
{
    SetAnimation(CreatureAnimation::Idle);
    SetSpeed(0);
    SetSound(CreatureSound::Silent);
}

void AIController::MoveToHomeState()
{
    // This can arrive late, after another state was entered. Were that state left in place, the
    // next SetState for it would return early and the creature would keep walking home.
    setState = AiState::ReturnHome;
    SetAnimation(CreatureAnimation::Walk);
    SetSpeed(aiSpeed);
    targetTransform = homeTransform;
    SetSound(CreatureSound::Walk);
}

void AIController::SetSpeed(float f)
{
    // At 2.5 a request for 2.55 is dropped, while one for 0 goes through.
    if (std::fabs(f - setSpeed) < 0.1f) return;
    if (NavAgent* agent = aiNavMeshAgent.Get()) agent->speed = f;
    setSpeed = f;
}

void AIController::SetAnimation(CreatureAnimation f)
{
    if (f == setAnimation) return;
    Animator* animator = aiAnimator.Get();
    // Returns without recording f, so a later request for the same animation is tried again.
    // SetSound differs: it records the sound even when there is no source to play it.
    if (!animator || !animator->IsInitialized()) return;
    animator->SetInteger("a", int(f));
    setAnimation = f;
}

void AIController::SetSound(CreatureSound f)
{
    if (f == setSound) return;
    if (AudioSource* source = aSource.Get()) {
        if (f == CreatureSound::Silent) source->Stop();
        else if (f == CreatureSound::Walk || f == CreatureSound::Attack) {
            source->clip = f == CreatureSound::Attack ? attackClip : walkClip;
            if (source->Enabled()) source->Play();
        }
    }
    setSound = f;
}
