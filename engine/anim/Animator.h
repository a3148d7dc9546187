#pragma once
// The animation controller on an object: plays a shared AnimatorController with the game's scaled
// time, sends its clip events to the object's behaviours as messages (no receiver required) and
// poses the object's parts named after CreaturePose's bones.

#include "engine/anim/AnimatorPlayback.h"
#include "engine/core/Behaviour.h"

#include <array>
#include <memory>
#include <string>

// Parts are the first descendants named "Body", "Head", "LegFL"... found when the animator is
// enabled; each keeps the local pose it had then as its rest pose, and every frame after the
// animators have run it stands at rest + offset, turned by rest × rotation. A disabled animator keeps
// its state and values but neither advances nor fires; values set meanwhile apply when it is enabled.
class Animator : public Behaviour {
public:
    std::shared_ptr<const AnimatorController> controller;  // by name in data: "Creature" or data/anim/NAME.json
    float speed = 1;                                       // playback rate of every state

    Animator();
    static void Describe(TypeInfo<Animator>& t);

    // parameters (an unknown name logs a warning and changes nothing)
    void SetInteger(const std::string& name, int value);
    int GetInteger(const std::string& name) const;  // 0 when unknown
    void SetTrigger(const std::string& name);       // stays set until a transition uses it
    void ResetTrigger(const std::string& name);

    // state
    bool IsInitialized() const;                // bound to a controller and enabled on an active object
    void Play(const std::string& state);       // jump into a state at its start
    const std::string& CurrentState() const;   // empty before a controller is bound
    const AnimatorPlayback& Playback() const;  // times, the pose and the rest of the playback

    static void Install();            // the per-frame system of every animator; again: nothing
    static bool Installed();          // since Install, until Engine::Shutdown
    static void UpdateAll(float dt);  // what the per-frame system runs: every live animator

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Bind() const;  // follows a changed controller field
    void Advance(float dt);
    void FindParts();
    void ApplyPose();

    struct Part {
        Ref<Transform> transform;
        Vec3 restPosition{0};
        Quat restRotation = QuatIdentity();
    };
    mutable AnimatorPlayback playback;
    mutable std::shared_ptr<const AnimatorController> bound;
    std::array<Part, CreaturePose::BoneCount> parts;
};

void RegisterAnimComponents();  // Animator, and controllers named in data
