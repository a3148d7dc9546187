#include "game/player/FpsController.h"

#include "engine/audio/AudioSource.h"
#include "engine/controls/Controls.h"
#include "engine/core/Engine.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/CameraComponent.h"
#include "game/player/FpsHealth.h"

#include <cmath>
#include <limits>

namespace {
Vec3 ProjectOnPlane(Vec3 v, Vec3 normal)
{
    const float sqrMag = glm::dot(normal, normal);
    if (sqrMag < std::numeric_limits<float>::min()) return v;
    return v - normal * glm::dot(v, normal) / sqrMag;
}

Vec3 Normalized(Vec3 v)
{
    const float len = glm::length(v);
    return len > 0.00001f ? v / len : Vec3(0);
}

std::string Named(const GameObject& go) { return "FpsController on \"" + go.name + "\": "; }
}  // namespace

void FpsController::Describe(TypeInfo<FpsController>& t)
{
    t.InWorld<FpsController>();

    t.Field("m_IsWalking", &FpsController::m_IsWalking)
        .Field("m_WalkSpeed", &FpsController::m_WalkSpeed)
        .Field("m_RunSpeed", &FpsController::m_RunSpeed)
        .Field("m_RunstepLenghten", &FpsController::m_RunstepLenghten)
        .Field("m_JumpSpeed", &FpsController::m_JumpSpeed)
        .Field("m_StickToGroundForce", &FpsController::m_StickToGroundForce)
        .Field("m_GravityMultiplier", &FpsController::m_GravityMultiplier)
        .Field("m_MouseLook", &FpsController::m_MouseLook)
        .Field("m_UseFovKick", &FpsController::m_UseFovKick)
        .Field("m_FovKick", &FpsController::m_FovKick)
        .Field("m_UseHeadBob", &FpsController::m_UseHeadBob)
        .Field("m_HeadBob", &FpsController::m_HeadBob)
        .Field("m_JumpBob", &FpsController::m_JumpBob)
        .Field("m_StepInterval", &FpsController::m_StepInterval)
        .Field("m_FootstepSounds", &FpsController::m_FootstepSounds)
        .Field("m_LandSound", &FpsController::m_LandSound);
}

FpsController* FpsController::fpsController()
{
    if (!WorldContext::Get<FpsController>()) WorldContext::Set<FpsController>(FindObjectOfType<FpsController>());
    return WorldContext::Get<FpsController>();
}

void FpsController::OnCreate()
{
    if (!GetComponent<FpsHealth>()) gameObject().AddComponent<FpsHealth>();
}

// The scene must give the player a main camera and the kick a curve; without either the
// controller reports it once and stays still rather than half-working.
void FpsController::Start()
{
    m_CharacterController = GetComponent<CharacterController>();
    if (!m_CharacterController) {
        Log::Error(Named(gameObject()) + "needs a CharacterController on the same object");
        return;
    }
    CameraComponent* camera = FindCamera();
    if (!camera) {
        Log::Error(Named(gameObject()) + "no main camera (a Camera tagged \"MainCamera\") under the player");
        return;
    }
    m_Camera = camera;
    m_OriginalCameraPosition = camera->transform().LocalPosition();
    if (!m_FovKick.Setup(camera)) return;
    m_HeadBob.Setup(camera->transform(), m_StepInterval);
    m_Jumping = false;
    m_StepCycle = 0;
    m_NextStep = 0;
    m_AudioSource = GetComponent<AudioSource>();
    if (!m_AudioSource) Log::Warning(Named(gameObject()) + "no AudioSource; footsteps and landings stay silent");
    m_MouseLook.Init(transform(), camera->transform());
    m_Ready = true;
}

// A player switched off and put somewhere else (out of the car) faces the way it was put: the look
// turns on from there instead of back to where it looked before.
// Back on foot (out of the car): facing the way the body was put, looking straight ahead.
void FpsController::OnEnable()
{
    if (!m_Ready) return;
    m_MouseLook.m_CharacterTargetRot = transform().LocalRotation();
    m_MouseLook.m_CameraTargetRot = QuatIdentity();
    if (CameraComponent* camera = m_Camera.Get()) camera->transform().SetLocalRotation(QuatIdentity());
}

// The player's own camera comes first, so that another camera tagged "MainCamera" elsewhere in the
// world does not take the look and the bob.
CameraComponent* FpsController::FindCamera() const
{
    for (CameraComponent* c : gameObject().GetComponentsInChildren<CameraComponent>())
        if (c->Enabled() && c->gameObject().CompareTag("MainCamera")) return c;
    return CameraComponent::main();
}

void FpsController::Update()
{
    if (!m_Ready || !m_CharacterController || !m_Camera) return;
    RotateView();
    const bool grounded = m_CharacterController->isGrounded();
    if (!m_PreviouslyGrounded && grounded) {
        StartRoutine(m_JumpBob.DoBobCycle());
        PlayLandingSound();
        m_MoveDir.y = 0;
        m_Jumping = false;
    }
    // The fall starts from rest, not from the downward speed that held the capsule to the ground.
    if (!grounded && m_PreviouslyGrounded) m_MoveDir.y = 0;
    m_PreviouslyGrounded = grounded;
}

void FpsController::RotateView() { m_MouseLook.LookRotation(transform(), m_Camera->transform()); }

void FpsController::PlayLandingSound()
{
    if (m_AudioSource) {
        m_AudioSource->clip = m_LandSound;
        m_AudioSource->Play();
    }
    m_NextStep = m_StepCycle + 0.5f;
}

void FpsController::FixedUpdate()
{
    if (!m_Ready || !m_CharacterController || !m_Camera) return;
    float speed = 0;
    GetInput(speed);

    // The root only turns about the vertical, so both directions lie in the horizontal plane.
    const Vec3 desiredMove = transform().Forward() * m_Input.y + transform().Right() * m_Input.x;

    // The probe starts at the capsule's centre: with the object at the capsule's feet a sphere
    // starting there would already overlap the ground, and casts skip what they start inside.
    RaycastHit hitInfo;
    const Vec3 centre = transform().Position() + m_CharacterController->center;
    const bool hitGround =
        Physics::SphereCast(centre, m_CharacterController->radius, Vec3(0, -1, 0), hitInfo,
                            m_CharacterController->height / 2, Physics::AllLayers, QueryTriggerInteraction::Ignore);
    // Only the direction of the stick counts: any deflection walks at the full speed.
    const Vec3 along = Normalized(ProjectOnPlane(desiredMove, hitGround ? hitInfo.normal : Vec3(0)));

    m_MoveDir.x = along.x * speed;
    m_MoveDir.z = along.z * speed;
    if (m_CharacterController->isGrounded()) m_MoveDir.y = -m_StickToGroundForce;
    else m_MoveDir += Physics::gravity * m_GravityMultiplier * Time::fixedDeltaTime;

    // Hits go out during the move and may destroy anything, this player included.
    const Ref<FpsController> self = this;
    const CollisionFlags flags = m_CharacterController->Move(m_MoveDir * Time::fixedDeltaTime);
    if (!self || !m_CharacterController) return;
    m_CollisionFlags = flags;

    ProgressStepCycle(speed);
    UpdateCameraPosition(speed);
}

void FpsController::GetInput(float& speed)
{
    horizontal = Controls::GetAxis("Horizontal");
    vertical = Controls::GetAxis("Vertical");
    m_IsWalking = true;
    speed = m_WalkSpeed;
    m_Input = Vec2(horizontal, vertical);
    if (glm::dot(m_Input, m_Input) > 1) {
        const float len = glm::length(m_Input);
        m_Input = len > 0.00001f ? m_Input / len : Vec2(0);
    }
}

void FpsController::ProgressStepCycle(float speed)
{
    const Vec3 velocity = m_CharacterController->velocity();
    if (glm::dot(velocity, velocity) > 0 && (m_Input.x != 0 || m_Input.y != 0))
        m_StepCycle += (glm::length(velocity) + speed) * Time::fixedDeltaTime;
    if (!(m_StepCycle > m_NextStep)) return;
    m_NextStep = m_StepCycle + m_StepInterval;
    PlayFootStepAudio();
}

// Picks from slot 1 on and moves the clip played into slot 0, so no clip plays twice in a row;
// with two clips they alternate.
void FpsController::PlayFootStepAudio()
{
    if (!m_CharacterController->isGrounded() || !m_AudioSource || m_FootstepSounds.empty()) return;
    const int n = m_FootstepSounds.size() > 1 ? Random::Range(1, int(m_FootstepSounds.size())) : 0;
    m_AudioSource->clip = m_FootstepSounds[size_t(n)];
    m_AudioSource->PlayOneShot(m_AudioSource->clip);
    m_FootstepSounds[size_t(n)] = m_FootstepSounds[0];
    m_FootstepSounds[0] = m_AudioSource->clip;
}

void FpsController::UpdateCameraPosition(float speed)
{
    if (!m_UseHeadBob) return;
    Transform& camera = m_Camera->transform();
    const float actual = glm::length(m_CharacterController->velocity());
    Vec3 position;
    if (actual > 0 && m_CharacterController->isGrounded()) {
        position = m_HeadBob.DoHeadBob(actual + speed);
        position.y -= m_JumpBob.Offset();
    } else {
        position = camera.LocalPosition();
        position.y = m_OriginalCameraPosition.y - m_JumpBob.Offset();
    }
    camera.SetLocalPosition(position);
}

// A loose body the capsule walks into gets a small shove in the walking direction. The hit reports
// the capsule's state from before this move, when leaning on a crate that stopped it its velocity
// is about zero, so the shove uses the velocity this move asks for instead, without the downward
// part that holds the capsule to the ground. Whatever the capsule stands on is never shoved.
void FpsController::OnControllerHit(const ControllerHit& hit)
{
    Rigidbody* body = hit.rigidbody();
    if (m_CollisionFlags == CollisionBelow || !body || body->isKinematic) return;
    if (m_CharacterController && hit.normal.y > std::cos(glm::radians(m_CharacterController->slopeLimit.Get()))) return;
    const Vec3 push = Vec3(m_MoveDir.x, 0, m_MoveDir.z) * 0.1f;
    body->AddForceAtPosition(push, hit.point, ForceMode::Impulse);
}
