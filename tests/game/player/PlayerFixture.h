#pragma once
// A game world (physics and the null renderer come with it), and a walking player built the way the player
// template builds it: capsule, sound emitter, first-person controller and a main camera child.

#include "GameFixture.h"

#include "engine/audio/AudioLibrary.h"
#include "engine/audio/AudioSource.h"
#include "engine/controls/Controls.h"
#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/CameraComponent.h"
#include "engine/render/Graphics.h"
#include "game/player/FpsController.h"
#include "game/player/FpsHealth.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

class PlayerTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        Random::InitState(7);
    }
    void TearDown() override
    {
        Controls::ClearAxisOverrides();
        GameTest::TearDown();
    }
    static void Stick(float x, float y)
    {
        Controls::SetAxisOverride("Horizontal", x);
        Controls::SetAxisOverride("Vertical", y);
    }
};

inline std::shared_ptr<AudioClip> Clip(const std::string& name)
{
    return std::const_pointer_cast<AudioClip>(AudioLibrary::Get(name));
}

inline BoxCollider* AddBox(const std::string& name, Vec3 position, Vec3 size, Quat rotation = QuatIdentity())
{
    GameObject* go = GameObject::Create(name);
    go->transform().SetPositionAndRotation(position, rotation);
    auto* box = go->AddComponent<BoxCollider>();
    box->size = size;
    return box;
}

// Floor whose top is at y = 0, x and z in [-100, 100].
inline BoxCollider* AddFloor() { return AddBox("Floor", Vec3(0, -0.5f, 0), Vec3(200, 1, 200)); }

// What a test wants different from the usual player.
struct PlayerSetup {
    Vec3 position{0, 1.1f, 0};  // standing on the floor (capsule height 2)
    bool camera = true;
    bool curve = true;
    bool headBob = true;
    std::vector<std::string> footsteps{"footstep_forest_1", "footstep_forest_2"};
};

// Root tagged "Player" at the capsule's centre, camera 0.6 above it.
inline FpsController* AddPlayer(const PlayerSetup& s = {})
{
    GameObject* go = GameObject::Create("Player");
    go->tag = "Player";
    go->transform().SetPosition(s.position);
    go->AddComponent<CharacterController>();
    auto* source = go->AddComponent<AudioSource>();
    source->playOnAwake = false;
    source->volume = 0.05f;
    auto* fc = go->AddComponent<FpsController>();
    fc->m_WalkSpeed = 3.5f;
    fc->m_StickToGroundForce = 10;
    fc->m_GravityMultiplier = 2;
    fc->m_StepInterval = 3.2f;
    fc->m_UseHeadBob = s.headBob;
    for (const std::string& n : s.footsteps) fc->m_FootstepSounds.push_back(Clip(n));
    fc->m_LandSound = Clip("land");
    if (s.curve) fc->m_FovKick.IncreaseCurve = AnimationCurve{{0, 0}, {1, 1}};
    if (s.camera) {
        GameObject* cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        cam->transform().SetParent(&go->transform(), false);
        cam->transform().SetLocalPosition(Vec3(0, 0.6f, 0));
        cam->AddComponent<CameraComponent>();
    }
    return fc;
}

inline CharacterController& Capsule(FpsController* fc) { return *fc->GetComponent<CharacterController>(); }
inline AudioSource& Emitter(FpsController* fc) { return *fc->GetComponent<AudioSource>(); }
inline Transform& CameraOf(FpsController* fc) { return *fc->transform().GetChild(0); }
inline float HorizontalSpeed(Vec3 v) { return glm::length(Vec2(v.x, v.z)); }
