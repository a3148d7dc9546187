#pragma once
// First-person walking on the player's root object, next to its CharacterController and
// AudioSource, with the main camera as a child: the stick walks the capsule along the ground's
// slope, gravity pulls it while airborne, footsteps follow a step cycle, the camera bobs and dips
// after landings, and the look pad turns body and camera. Walking is the only gait.

#include "engine/audio/AudioClip.h"
#include "engine/core/Behaviour.h"
#include "engine/physics/PhysicsTypes.h"
#include "game/player/FovKick.h"
#include "game/player/HeadBob.h"
#include "game/player/JumpBob.h"
#include "game/player/TouchLook.h"

#include <memory>
#include <vector>

class AudioSource;
class CameraComponent;
class CharacterController;

class FpsController : public Behaviour {
public:
    // designer values
    bool m_IsWalking = true;          // every input read sets it
    float m_WalkSpeed = 3.5f;         // world units per second
    float m_RunSpeed = 7;             // no gait uses it
    float m_RunstepLenghten = 0.7f;   // no gait uses it
    float m_JumpSpeed = 10;           // nothing jumps
    float m_StickToGroundForce = 10;  // downward speed held while grounded
    float m_GravityMultiplier = 2;    // on the world gravity while airborne
    TouchLook m_MouseLook;
    bool m_UseFovKick = false;  // nothing kicks yet
    FovKick m_FovKick;
    bool m_UseHeadBob = true;  // all camera placement: head bob and landing dip
    HeadBob m_HeadBob;
    JumpBob m_JumpBob;
    float m_StepInterval = 3.2f;  // step-cycle distance between footsteps; the bob's base interval
    std::vector<std::shared_ptr<AudioClip>> m_FootstepSounds;  // slot 0 holds the clip played last
    std::shared_ptr<AudioClip> m_LandSound;

    // The player's controller: the world's (WorldContext), else the first found in the loaded scenes.
    static FpsController* fpsController();

    static void Describe(TypeInfo<FpsController>& t);

    // step cycle, as the footsteps see it
    float StepCycle() const { return m_StepCycle; }
    float NextStep() const { return m_NextStep; }

protected:
    void OnCreate() override;
    void Start() override;
    void OnEnable() override;
    void Update() override;
    void FixedUpdate() override;
    void OnControllerHit(const ControllerHit& hit) override;

private:
    // physics step
    void GetInput(float& speed);
    void ProgressStepCycle(float speed);
    void PlayFootStepAudio();
    void UpdateCameraPosition(float speed);
    // per frame
    void RotateView();
    void PlayLandingSound();
    CameraComponent* FindCamera() const;

    Ref<CameraComponent> m_Camera;
    bool m_Jump = false;  // nothing requests a jump
    float m_YRotation = 0;
    Vec2 m_Input{0};    // x strafe, y forward; length at most 1
    Vec3 m_MoveDir{0};  // velocity asked of the capsule
    Ref<CharacterController> m_CharacterController;
    CollisionFlags m_CollisionFlags = CollisionNone;  // sides the last move touched
    bool m_PreviouslyGrounded = false;
    Vec3 m_OriginalCameraPosition{0};
    float m_StepCycle = 0;
    float m_NextStep = 0;  // step-cycle value of the next footstep
    bool m_Jumping = false;
    Ref<AudioSource> m_AudioSource;
    float horizontal = 0;  // raw axis values at the last read
    float vertical = 0;
    bool m_Ready = false;  // the first-frame set-up went through
};
