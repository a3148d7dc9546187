#pragma once
// One object's playback of an AnimatorController: parameter values, the current state and its clip
// time, clip events fired as time passes, and the procedural pose of the moment.

#include "engine/anim/AnimatorController.h"
#include "engine/anim/CreaturePose.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Update(dt) first takes at most one transition, then advances the clip. Each event fires once per
// pass of its clip when the clip time reaches it (a looping clip fires it again every pass; one
// Update spanning several event times fires them all, in order). Events at time 0 fire on the
// first Update after a state is entered. A non-looping clip holds its last moment and keeps its
// normalised time growing, so exit times above 1 still arrive.
class AnimatorPlayback {
public:
    // binding and life
    void SetController(std::shared_ptr<const AnimatorController> controller);  // parameters to defaults, default state
    const AnimatorController* Controller() const { return controller.get(); }
    void SetEnabled(bool on);  // a disabled animator neither advances nor fires
    bool Enabled() const { return enabled; }
    bool IsInitialized() const;  // a controller is bound and the animator is enabled
    void Rebind();               // back to defaults and the default state

    // parameters (an unknown name logs a warning and changes nothing)
    void SetInteger(const std::string& name, int value);
    int GetInteger(const std::string& name) const;  // 0 when unknown
    void SetTrigger(const std::string& name);       // stays set until a transition uses it
    void ResetTrigger(const std::string& name);
    bool GetTrigger(const std::string& name) const;

    // playing
    void Update(float dt);                                     // unscaled or scaled frame time, as the object wants
    void Play(const std::string& state);                       // jump into a state at its start
    const std::string& CurrentState() const;                   // empty before a controller is bound
    float StateTime() const;                                   // seconds since the state began (after its speed)
    float NormalizedTime() const;                              // passes of the clip: 2.25 = a quarter into the third
    float speed = 1;                                           // playback rate of the whole animator
    std::function<void(const std::string& function)> onEvent;  // a clip event's operation name

    // pose
    CreaturePose::Pose Pose() const;  // the state's pose, cross-faded after a transition

private:
    void Enter(int state, float blend);
    void TryTransition();
    void Advance(double dt);
    void Fire(const std::string& function);
    const AnimatorController::Clip& CurrentClip() const;

    std::shared_ptr<const AnimatorController> controller;
    bool enabled = true;
    std::vector<int> values;
    std::vector<char> triggers;
    int state = -1;
    double time = 0;               // seconds into the current pass (a non-looping clip: since entry)
    std::int64_t passes = 0;       // completed passes of a looping clip
    bool fresh = true;             // no Update has run in this state yet
    std::uint64_t generation = 0;  // changes on every state entry, so firing stops when an event moved us
    int previousState = -1;
    float previousSeconds = 0;
    float blendLength = 0;
    float blendElapsed = 0;
};
