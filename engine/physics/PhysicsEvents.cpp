/*
 * Turns the world's plain event records, which name colliders by user number, into hook calls on
 * the behaviours of the objects concerned. Triggers tells both objects of each pair through
 * SendTrigger, while Hit tells only the object that holds the controller. Both look colliders up
 * through Physics::Find and skip a record when either lookup fails.
 */
#include "engine/physics/PhysicsEvents.h"

#include "engine/core/GameObject.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"

namespace {
// A snapshot of handles, so a hook that adds or removes components does not disturb the loop that
// called it.
std::vector<Ref<Behaviour>> BehavioursOf(GameObject& go)
{
    std::vector<Ref<Behaviour>> out;
    for (auto& c : go.Components())
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) out.push_back(b);
    return out;
}
}  // namespace

// Game code runs inside these loops and may destroy, deactivate or disable anything, so every
// object is held by handle and checked again before each call. An event whose collider has left
// the world meanwhile is dropped, as its overlaps were.
void PhysicsEvents::Triggers(const std::vector<TriggerEvent>& events)
{
    // TriggerEvents() returns the list that each Step rewrites; a copy stays whole if a hook
    // causes another step.
    const std::vector<TriggerEvent> list = events;
    for (const TriggerEvent& e : list) {
        Collider* trigger = Physics::Find(e.triggerUser);
        Collider* other = Physics::Find(e.otherUser);
        // A component may be found by its user number yet have a new collider by now. Ids are
        // never reused, so a different id means the event is stale.
        if (!trigger || !other || trigger->id != e.trigger || other->id != e.other) continue;
        Ref<Collider> otherRef = other;
        Ref<Collider> triggerRef = trigger;
        SendTrigger(trigger->gameObject(), *other, e.entered);
        if (triggerRef && otherRef) SendTrigger(other->gameObject(), *trigger, e.entered);
    }
}

void PhysicsEvents::SendTrigger(GameObject& to, Collider& other, bool entered)
{
    Ref<GameObject> target = &to;
    Ref<Collider> otherRef = &other;
    for (const Ref<Behaviour>& r : BehavioursOf(to)) {
        Behaviour* b = r.Get();
        // Losing the target or the other collider ends the delivery; a behaviour that has gone is
        // merely passed over.
        if (!target || !target->ActiveInHierarchy() || !otherRef) return;
        if (!b) continue;
        if (entered) b->RunHook("OnTriggerEnter", [b, &other] { b->OnTriggerEnter(other); });
        else b->RunHook("OnTriggerExit", [b, &other] { b->OnTriggerExit(other); });
    }
}

void PhysicsEvents::Hit(const CharacterHit& h)
{
    auto* controller = dynamic_cast<CharacterController*>(Physics::Find(h.characterUser));
    Collider* collider = Physics::Find(h.colliderUser);
    if (!controller || !collider) return;
    const ControllerHit hit{controller, collider, h.point, h.normal, h.moveDirection, h.moveLength};
    Ref<CharacterController> controllerRef = controller;
    Ref<Collider> colliderRef = collider;
    Ref<GameObject> target = &controller->gameObject();
    for (const Ref<Behaviour>& r : BehavioursOf(controller->gameObject())) {
        Behaviour* b = r.Get();
        if (!target || !target->ActiveInHierarchy() || !controllerRef || !colliderRef) return;
        if (b) b->RunHook("OnControllerHit", [b, &hit] { b->OnControllerHit(hit); });
    }
}
