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

    GameObject* home = GameObject::Create("Home of " + gameObject().name, gameObject().GetScene());
    home->transform().SetPosition(transform().Position());
    homeTransform = home;
    targetTransform = home;

    aSource = GetComponent<AudioSource>();
    if (AudioSource* source = aSource.Get()) source->mute = false;
}

void AIController::MoveAI()
{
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
    if (despawned) {
        despawned = false;
        CancelInvoke("MoveAI");
        MoveAI();
    }
    setSpeed = -1;
    setAnimation = CreatureAnimation::Unset;
    setState = AiState::Unset;
    setSound = CreatureSound::Unset;
}

void AIController::Update() { CheckDistance(); }

// After the agents and the player have moved this frame: a creature the player walked into, or one
// that slid up on its way in, is put back at keepOff (the navigation takes it from there, on to its
// destination), and an attacker turns to face the player, so the bite comes at him head-on.
void AIController::LateUpdate()
{
    GameObject* player = playerTransform.Get();
    if (despawned || !player) return;
    Transform& t = transform();
    const Vec3 p = player->transform().Position();
    Vec3 at = t.Position();
    Vec2 away(at.x - p.x, at.z - p.z);
    const float d = glm::length(away);
    const Vec2 step(p.x - lastPlayer.x, p.z - lastPlayer.z);
    lastPlayer = p;
    if (keepOff > 0 && d < keepOff) {
        const Vec3 back = -t.Forward();
        away = d > 1e-4f ? away / d : glm::normalize(Vec2(back.x, back.z) + Vec2(1e-6f, 0));
        // A player walking into it shoves it aside, to the side it stands on, as far as he walked,
        // rather than ahead of him all the way.
        const float moved = glm::length(step);
        if (moved > 1e-4f && moved < keepOff && glm::dot(step, away) > 0) {
            const Vec2 along = step / moved;
            Vec2 side = away - along * glm::dot(away, along);
            side = glm::length(side) > 1e-3f ? glm::normalize(side) : Vec2(-along.y, along.x);
            away = glm::normalize(away * keepOff + side * moved);
        }
        at.x = p.x + away.x * keepOff;
        at.z = p.z + away.y * keepOff;
        t.SetPosition(at);
    }
    if (setState == AiState::Attack && d > 1e-4f)
        t.SetRotation(QuatEuler(0, glm::degrees(std::atan2(-away.x, -away.y)), 0));
}

void AIController::OnDestroy()
{
    if (GameObject* home = homeTransform.Get()) Destroy(home);
}

void AIController::DespawnAI()
{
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
    setState = AiState::ReturnHome;
    SetAnimation(CreatureAnimation::Walk);
    SetSpeed(aiSpeed);
    targetTransform = homeTransform;
    SetSound(CreatureSound::Walk);
}

void AIController::SetSpeed(float f)
{
    if (std::fabs(f - setSpeed) < 0.1f) return;
    if (NavAgent* agent = aiNavMeshAgent.Get()) agent->speed = f;
    setSpeed = f;
}

void AIController::SetAnimation(CreatureAnimation f)
{
    if (f == setAnimation) return;
    Animator* animator = aiAnimator.Get();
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
