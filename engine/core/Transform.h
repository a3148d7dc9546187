#pragma once
// Position, rotation and scale of a game object, relative to its parent.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <string>
#include <vector>

class Transform : public Component {
public:
    // local
    Vec3 LocalPosition() const { return localPosition; }
    void SetLocalPosition(const Vec3& p);
    Quat LocalRotation() const { return localRotation; }
    void SetLocalRotation(const Quat& r);
    Vec3 LocalScale() const { return localScale; }
    void SetLocalScale(const Vec3& s);
    Vec3 LocalEulerAngles() const;  // degrees
    void SetLocalEulerAngles(const Vec3& deg);

    // world
    Vec3 Position() const;
    void SetPosition(const Vec3& p);
    Quat Rotation() const;
    void SetRotation(const Quat& r);
    void SetPositionAndRotation(const Vec3& p, const Quat& r);
    Vec3 LossyScale() const;   // product of the scales up the tree
    Vec3 EulerAngles() const;  // degrees
    float Heading() const;     // yaw in degrees, 0 along +Z, clockwise seen from above
    Mat4 LocalToWorld() const;
    Mat4 WorldToLocal() const;

    Vec3 Forward() const { return Rotation() * Vec3(0, 0, 1); }
    Vec3 Right() const { return Rotation() * Vec3(1, 0, 0); }
    Vec3 Up() const { return Rotation() * Vec3(0, 1, 0); }

    Vec3 TransformPoint(const Vec3& p) const;  // local -> world
    Vec3 InverseTransformPoint(const Vec3& p) const;
    Vec3 TransformDirection(const Vec3& d) const;  // rotation only
    Vec3 InverseTransformDirection(const Vec3& d) const;

    void Translate(const Vec3& worldDelta) { SetPosition(Position() + worldDelta); }
    void Rotate(const Vec3& eulerDeg);  // about the local axes
    void RotateAround(const Vec3& point, const Vec3& axis, float deg);
    void LookAt(const Vec3& target, const Vec3& worldUp = Vec3(0, 1, 0));

    // hierarchy
    Transform* Parent() const { return parent; }
    void SetParent(Transform* p, bool keepWorld = true);
    int ChildCount() const { return int(children.size()); }
    Transform* GetChild(int i) const { return children[size_t(i)]; }
    Transform* Find(const std::string& childName) const;  // a direct child by name
    Transform* Root();
    bool IsChildOf(const Transform* other) const;  // itself or below other
    int SiblingIndex() const;

    // Rises whenever this transform's world pose may have changed (its own or an ancestor's local
    // pose, or its parent); services compare it to skip objects that stood still.
    uint64_t WorldChangeStamp() const;

    // Transforms whose own local pose or parent changed since the last TakeMoved, each listed once
    // (their descendants moved with them but are not listed), for a service that follows moves;
    // nothing is listed while no service tracks them.
    static void TrackMoves(bool on);                      // off: the list is dropped
    static void TakeMoved(std::vector<Transform*>& out);  // those still alive; the list starts again

private:
    friend class GameObject;
    friend class Engine;
    void Dirty();       // this one's local pose or parent changed
    void DirtyChild();  // an ancestor's did

    Vec3 localPosition{0};
    Quat localRotation{1, 0, 0, 0};
    Vec3 localScale{1};
    Transform* parent = nullptr;
    std::vector<Transform*> children;

    mutable Mat4 worldCache{1};
    mutable bool worldDirty = true;
    uint64_t changeStamp = 0;
    bool listedMoved = false;  // in movedList
    static inline uint64_t stampCounter = 0;
    static inline bool trackMoves = false;
    static inline std::vector<Ref<Transform>> movedList;
};
