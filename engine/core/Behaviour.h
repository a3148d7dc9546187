#pragma once
// A component with an enabled flag and the lifecycle hooks the frame loop calls.
//
// Hooks, in the order the engine calls them: OnCreate (once, when the object is first active in
// hierarchy, even if this behaviour is disabled), OnEnable (each time it becomes enabled and
// active), Start (once, before its first Update, only while enabled), FixedUpdate / Update /
// LateUpdate (while enabled and active), OnDisable, OnDestroy. Override only what you need: a
// behaviour that does not override a per-frame hook is never called for it.
//
// A hook, delayed call, message or physics event that throws does not end the frame: the engine
// logs the hook, the type and the object, disables the behaviour, cancels its delayed calls and
// goes on with the next one.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Routine.h"

#include <cstdint>
#include <string>

class Collider;
struct ControllerHit;

using RoutineId = uint64_t;

class Behaviour : public Component {
public:
    bool Enabled() const { return enabled; }
    void SetEnabled(bool on);
    bool IsActiveAndEnabled() const;

    // delayed calls by operation name, on scaled game time; they keep running while this
    // behaviour is disabled or its object inactive, and end when it is destroyed
    void Invoke(const std::string& op, float delay);
    void InvokeRepeating(const std::string& op, float delay, float rate);  // added twice runs twice
    void CancelInvoke();                                                   // every one of this behaviour
    void CancelInvoke(const std::string& op);
    bool IsInvoking(const std::string& op) const;

    // timed routines; they end when the host object is deactivated or destroyed, or when stopped
    RoutineId StartRoutine(Routine routine);        // runs synchronously up to its first wait; 0 if refused
    RoutineId StartRoutine(const std::string& op);  // a routine operation by name
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    // runs a named operation of this behaviour's type; false when the type has none
    bool CallOp(const std::string& op, const Arg& arg = {});

protected:
    // lifecycle
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // per frame; overriding is what subscribes a behaviour to each step
    virtual void FixedUpdate() { hookless |= kFixed; }
    virtual void Update() { hookless |= kUpdate; }
    virtual void LateUpdate() { hookless |= kLate; }

    // physics events
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnControllerHit(const ControllerHit&) {}

private:
    friend class Engine;
    friend class GameObject;
    friend class PhysicsEvents;  // the physics glue delivers trigger and hit events
    enum : uint8_t { kFixed = 1, kUpdate = 2, kLate = 4 };

    // Runs one hook of this behaviour, catching what it throws; false when it threw.
    template <class Fn>
    bool RunHook(const char* hook, Fn&& call);
    static void HookFailed(const char* hook, const Ref<Behaviour>& self);  // inside the catch

    bool enabled = true;
    bool created = false;  // OnCreate has run
    bool live = false;     // OnEnable has run without a matching OnDisable
    bool started = false;  // Start has run
    bool startQueued = false;
    uint8_t hookless = 0;  // per-frame hooks found not overridden
    int listIndex[3] = {-1, -1, -1};
};

template <class Fn>
bool Behaviour::RunHook(const char* hook, Fn&& call)
{
    Ref<Behaviour> self(this);  // the hook may destroy its own behaviour before it throws
    try {
        call();
        return true;
    } catch (...) {
        HookFailed(hook, self);
        return false;
    }
}
