#include "game/creatures/CombatAI.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Log.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "game/creatures/AIAttackRelay.h"
#include "game/creatures/AISounds.h"
#include "game/player/FpsController.h"

#include <cmath>

namespace {
constexpr float kActivationRange = 50;  // activation waits, and the main creature holds still, beyond it
constexpr int kIgnoredByCasts = 2;      // the dead body's layer
}  // namespace

void CombatAI::Describe(TypeInfo<CombatAI>& t)
{
    t.Inherit<AIBase>()
        .Field("aiHealth", &CombatAI::aiHealth)
        .Field("aiSpeed", &CombatAI::aiSpeed)
        .Field("aiTarget", &CombatAI::aiTarget)
        .Field("attackRange", &CombatAI::attackRange)
        .Field("preAttackRange", &CombatAI::preAttackRange)
        .Field("stopDistance", &CombatAI::stopDistance)
        .Field("keepOff", &CombatAI::keepOff)
        .Op("SetAI", &CombatAI::SetAI)
        .Op("AiMove", &CombatAI::AiMove)
        .Op("AIFallow", &CombatAI::AIFallow)
        .Op("AIAttack", &CombatAI::AIAttack)
        .Op("GetDamage", &CombatAI::GetDamage)
        .Op("SetSpeed", &CombatAI::SetSpeed)
        .Op("SetAnimation", &CombatAI::SetAnimation)
        .Op("StartDestroy", &CombatAI::StartDestroy)
        .Op("DestroyAI", &CombatAI::DestroyAI);
}

// The player is made at run time, so a creature placed in the world scene cannot name it in data:
// an empty target is the player.
void CombatAI::Start()
{
    if (!firstStart) return;
    firstStart = false;
    anim = gameObject().GetComponentInChildren<Animator>();
    if (Animator* a = anim.Get()) {
        if (!a->GetComponent<AIAttackRelay>()) a->gameObject().AddComponent<AIAttackRelay>();
        a->SetEnabled(false);
    }
    aiTransform = &transform();
    aiSounds = GetComponent<AISounds>();
    navMeshAgent = GetComponent<NavAgent>();
    despawnDistance = 100;
    if (gameObject().name.find("Boss") != std::string::npos) {
        mainAI = true;
        despawnDistance = 10000;
    }
    if (!aiTarget)
        if (FpsController* player = FpsController::fpsController()) aiTarget = &player->gameObject();
    targetTransform = aiTarget ? &aiTarget->transform() : nullptr;
    // Measured before the first activation too: one that woke with its target still unmeasured
    // would set off at once for a player far away, leaving the spot it was placed to guard.
    if (Transform* target = targetTransform.Get()) distance = glm::distance(transform().Position(), target->Position());
    SetAI();
}

void CombatAI::SetAI()
{
    if (setAI) return;
    if (distance > kActivationRange) {
        Invoke("SetAI", 0.5f);
        return;
    }
    Transform* jaws = transform().Find("attackObject");
    attackObject = jaws ? &jaws->gameObject() : nullptr;
    if (Animator* a = anim.Get()) a->SetEnabled(true);
    SetAnimation(CreatureAnimation::Walk);
    // The agent holds the creature on the ground; the body only takes the shoves of what runs into
    // it. Gravity would press it into the ground, and the push back out would count as a move by
    // hand that stops the agent in its tracks every frame.
    Rigidbody* body = gameObject().AddComponent<Rigidbody>();
    body->freezeRotation = true;
    body->mass = 75;
    body->useGravity = false;
    rb = body;
    SetSpeed(aiSpeed);
    AiMove();
    setAI = true;
}

void CombatAI::Update()
{
    Transform* target = targetTransform.Get();
    if (!target) return;
    distance = glm::distance(transform().Position(), target->Position());
    if (!setAI) return;
    // Reach is taken from the jaws, not the creature's origin: with the defaults, an origin 4 away
    // and jaws 1.8 away allow an attack. Farther out distanceToObstacle keeps its last value, so
    // canAttack has to be cleared explicitly.
    if (distance <= preAttackRange) {
        const Vec3 from = attackObject ? attackObject->transform().Position() : transform().Position();
        distanceToObstacle = glm::distance(from, target->Position());
        canAttack = distanceToObstacle <= attackRange;
    } else {
        canAttack = false;
    }
}

void CombatAI::FixedUpdate()
{
    if (!setAI) return;
    if (!getDamage && !attacking) AIFallow();
    if (!canAttack) return;
    if (!getDamage) AIAttack();
    // While an attack keeps AIFallow out, the gap between the two limits stops the speed from
    // flickering: by default the creature halts at 0.5, starts again beyond 0.7 and keeps its
    // speed in between.
    if (distanceToObstacle <= stopDistance) SetSpeed(0);
    if (distanceToObstacle > stopDistance + 0.2f) SetSpeed(aiSpeed);
}

void CombatAI::LateUpdate()
{
    Transform* target = targetTransform.Get();
    if (!setAI || !target || aiHealth <= 0) return;
    keeper.distance = keepOff;
    keeper.Step(transform(), target->Position(), attacking);
}

void CombatAI::AIFallow()
{
    if (mainAI && distance > kActivationRange) {
        SetSpeed(0);
        return;
    }
    SetSpeed(aiSpeed);
    SetAnimation(CreatureAnimation::Walk);
    if (!despawned && distance > despawnDistance) despawned = true;
}

// A creature placed in the world is never handed out again by a pool, so a target that comes back
// within reach has to wake it here; otherwise one that once found its target too far would stand
// for good.
void CombatAI::AiMove()
{
    if (aiHealth <= 0) return;
    if (despawned && distance <= despawnDistance) despawned = false;
    if (Rigidbody* body = rb.Get()) {
        const Vec3 v = body->velocity();
        if (glm::dot(v, v) >= 1e-10f) body->SetVelocity(Vec3(0));
    }
    if (!despawned) {
        if (NavAgent* agent = navMeshAgent.Get(); agent && targetTransform)
            agent->SetDestination(targetTransform->Position());
        Invoke("AiMove", 0.1f);
    } else {
        Invoke("AiMove", 1);
    }
}

void CombatAI::AIAttack()
{
    if (startDestroy || attacking) return;
    attacking = true;
    SetAnimation(CreatureAnimation::Attack);
    if (AISounds* sounds = aiSounds.Get()) sounds->AttackSound();
}

// Only the main creature's own log hears the bite: its target's health is left to whatever the
// designer wires.
void CombatAI::AAttack()
{
    if (startDestroy) return;
    // The target gets 0.2 of grace: with attackRange 2, a reach of 2.1 still counts and 2.3 does
    // not. A hit reaction spoils the bite, so getDamage must be read before it is cleared below.
    if (distanceToObstacle <= attackRange + 0.2f && !getDamage) Log::Info("ApplyDamage");
    getDamage = false;
    attacking = false;
}

void CombatAI::GetDamage(int damage)
{
    if (startDestroy || !setAI) return;
    aiHealth -= damage;
    if (aiHealth > 0) {
        SetSpeed(aiSpeed / 2);
        if (!getDamage) SetAnimation(CreatureAnimation::Hit);
        getDamage = true;
        onHit.Invoke();
    }
    if (aiHealth <= 0 && !startDestroy) StartRoutine("StartDestroy");
}

void CombatAI::ADamage()
{
    SetSpeed(aiSpeed);
    getDamage = false;
}

void CombatAI::SetTarget(GameObject* a)
{
    // Both fields must change together, since Update and AiMove read only the placement. With
    // null, Update stops measuring and AiMove sets no new destination.
    aiTarget = a;
    targetTransform = a ? &a->transform() : nullptr;
}

void CombatAI::SetSpeed(float f)
{
    // After 2.5, a request for 2.55 is dropped while the halved 1.25 of a hit goes through.
    // setSpeed starts at 0, so a first speed below 0.1 never reaches the agent.
    if (std::fabs(f - setSpeed) < 0.1f) return;
    if (NavAgent* agent = navMeshAgent.Get()) agent->speed = f;
    setSpeed = f;
}

void CombatAI::SetAnimation(CreatureAnimation f)
{
    Animator* a = anim.Get();
    if (aiHealth <= 0) {
        if (a) a->SetInteger("a", int(CreatureAnimation::Dead));
        return;
    }
    if (f == setAnimation) return;
    if (a) {
        if (f == CreatureAnimation::Hit) a->SetTrigger("d");
        else a->SetInteger("a", int(f));
    }
    setAnimation = f;
}

void CombatAI::OnEnable()
{
    if (!despawned) return;
    setAnimation = CreatureAnimation::Unset;
    AIFallow();
    despawned = false;
}

Routine CombatAI::StartDestroy()
{
    startDestroy = true;
    gameObject().layer = kIgnoredByCasts;
    if (NavAgent* agent = navMeshAgent.Get()) agent->SetEnabled(false);
    onDie.Invoke();
    SetAnimation(CreatureAnimation::Dead);
    if (AISounds* sounds = aiSounds.Get()) sounds->DieSound();

    co_await WaitSeconds(2.5);

    if (Rigidbody* body = rb.Get()) Destroy(body);
    if (auto* capsule = GetComponent<CapsuleCollider>()) capsule->SetEnabled(false);
    if (auto* source = GetComponent<AudioSource>()) source->Stop();
    if (transform().ChildCount() > 0)
        aiRenderer = transform().GetChild(0)->gameObject().GetComponentInChildren<MeshRenderer>();
    DestroyAI();
}

void CombatAI::DestroyAI()
{
    if (MeshRenderer* body = aiRenderer.Get(); body && body->isVisible()) {
        Invoke("DestroyAI", 1);
        return;
    }
    Destroy(&gameObject());
}
