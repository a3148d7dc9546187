#pragma once
// Base of the shapes an object collides with or triggers on. A collider takes its object's world
// pose and lossy scale, follows the object when it moves, and is in the world while it is enabled
// on an active object; disabling or destroying it drops its overlaps without exit events.

#include "engine/core/Behaviour.h"
#include "engine/core/Watched.h"
#include "engine/physics/PhysicsTypes.h"

#include <string>

class Collider;
class Rigidbody;

void NoteColliderField(Collider& c);  // a field the world holds was set: synced by the next flush
// The members of a collider the world keeps a copy of: setting one lists the collider for the next
// flush, so a flush looks only at colliders that changed or moved.
template <class T>
using ColliderField = Watched<T, Collider, &NoteColliderField>;

class Collider : public Behaviour {
public:
    ColliderField<bool> isTrigger{this, false};  // reports overlaps, blocks nothing
    ColliderField<Vec3> center{this, Vec3(0)};   // offset of the shape in the object's frame (scaled with it)
    ColliderField<float> friction{this, 0.6f};
    ColliderField<float> bounciness{this, 0.0f};

    static void Describe(TypeInfo<Collider>& t);

    Rigidbody* attachedRigidbody() const;  // the enabled body on this object, if any
    ColliderId Id() const;                 // in Physics::World(); empty while out of it

protected:
    void OnEnable() override;
    void OnDisable() override;

    // What the world needs of a kind of collider; a shape change is seen by comparing keys.
    struct ShapeKey {
        Vec3 a{0};
        Vec3 b{0};
        const void* data = nullptr;
        bool operator==(const ShapeKey&) const = default;
    };
    virtual ShapeKey Key(Vec3 scale) const = 0;
    virtual bool BuildShape(ColliderShape& shape, Vec3 scale, std::string& problem) const = 0;  // world units
    virtual void Pose(Vec3& position, Quat& rotation) const;  // the object's, unless a kind places it itself
    virtual ColliderId AddToWorld(uint64_t userId, std::string& problem);
    virtual bool IsCharacter() const { return false; }

    ColliderId id;
    Vec3 placedPosition{0};  // the pose last given to or read from the world
    Quat placedRotation{1, 0, 0, 0};

private:
    friend class Physics;
    friend class PhysicsEvents;
    friend class Rigidbody;
    friend void NoteColliderField(Collider& c);
    bool Sync(bool poses);  // true when it has just entered the world
    void Leave();
    uint64_t UserId() const;

    int listIndex = -1;    // its place in the physics service's list while enabled
    bool pending = false;  // enabled, waiting to enter the world at the next flush
    bool failed = false;   // refused with the applied key: not retried until it changes
    bool dirty = false;    // listed for the next flush
    bool moved = false;    // listed for the next step's poses
    ShapeKey appliedKey;
    Vec3 keyScale{1};  // the scale appliedKey and appliedCenter were last checked with
    Vec3 appliedCenter{0};
    int appliedLayer = 0;
    uint64_t appliedStamp = 0;  // transform stamp of the pose last placed in the world
    Vec3 appliedScale{1};
    bool appliedTrigger = false;
    float appliedFriction = 0.6f, appliedBounciness = 0;
    enum class Binding { None, Body, Follower } binding = Binding::None;
    Ref<Rigidbody> boundBody;
};
