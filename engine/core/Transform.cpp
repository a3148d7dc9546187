/*
 * Keeps each object's pose relative to its parent and works out world poses on demand. World
 * setters convert their value to local terms and go through the local setters, which call Dirty to
 * stamp the change, list it for TakeMoved and mark cached matrices as stale down the tree.
 * LocalToWorld rebuilds a stale matrix from the parent's, while Rotation and LossyScale walk the
 * ancestors without the cache. A stale transform has only stale descendants, which lets the
 * marking stop early.
 */
#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"

#include <algorithm>
#include <cmath>

void Transform::Dirty()
{
    // Stamping and listing come before the early return, so a change to an already stale transform
    // still counts.
    changeStamp = ++stampCounter;
    if (trackMoves && !listedMoved) {
        listedMoved = true;
        movedList.push_back(this);
    }
    if (worldDirty) return;
    worldDirty = true;
    for (Transform* c : children) c->DirtyChild();
}

void Transform::DirtyChild()
{
    if (worldDirty) return;
    worldDirty = true;
    for (Transform* c : children) c->DirtyChild();
}

// All transforms share one counter, so the newest change on the path to the root wins: own stamp 5
// under a parent stamped 9 gives 9, and a move to a parent stamped 3 restamps this one, say to 10,
// so the result still rises.
uint64_t Transform::WorldChangeStamp() const
{
    uint64_t s = changeStamp;
    for (const Transform* t = parent; t; t = t->parent) s = std::max(s, t->changeStamp);
    return s;
}

void Transform::TrackMoves(bool on)
{
    trackMoves = on;
    if (on) return;
    // A flag left set would keep Dirty from listing that transform once tracking is on again.
    for (const Ref<Transform>& r : movedList)
        if (Transform* t = r.Get()) t->listedMoved = false;
    movedList.clear();
}

void Transform::TakeMoved(std::vector<Transform*>& out)
{
    out.clear();
    for (const Ref<Transform>& r : movedList)
        if (Transform* t = r.Get()) {
            t->listedMoved = false;
            out.push_back(t);
        }
    movedList.clear();
}

void Transform::SetLocalPosition(const Vec3& p)
{
    localPosition = p;
    // Gets Dirty past its early return, so the children are visited even if this one was already
    // stale.
    worldDirty = false;
    Dirty();
}

void Transform::SetLocalRotation(const Quat& r)
{
    // Unit length keeps repeated products from drifting and the matrix from gaining scale.
    localRotation = glm::normalize(r);
    worldDirty = false;
    Dirty();
}

void Transform::SetLocalScale(const Vec3& s)
{
    localScale = s;
    worldDirty = false;
    Dirty();
}

Vec3 Transform::LocalEulerAngles() const { return glm::degrees(glm::eulerAngles(localRotation)); }

void Transform::SetLocalEulerAngles(const Vec3& deg) { SetLocalRotation(QuatEuler(deg.x, deg.y, deg.z)); }

Mat4 Transform::LocalToWorld() const
{
    if (worldDirty) {
        Mat4 local =
            glm::translate(Mat4(1), localPosition) * glm::mat4_cast(localRotation) * glm::scale(Mat4(1), localScale);
        // Asking the parent first refreshes every stale ancestor, so a fresh cache never sits
        // below a stale one.
        worldCache = parent ? parent->LocalToWorld() * local : local;
        worldDirty = false;
    }
    return worldCache;
}

Mat4 Transform::WorldToLocal() const { return glm::inverse(LocalToWorld()); }

Vec3 Transform::Position() const
{
    if (!parent) return localPosition;
    return Vec3(LocalToWorld()[3]);
}

void Transform::SetPosition(const Vec3& p) { SetLocalPosition(parent ? Vec3(parent->WorldToLocal() * Vec4(p, 1)) : p); }

Quat Transform::Rotation() const
{
    Quat r = localRotation;
    for (Transform* t = parent; t; t = t->parent) r = t->localRotation * r;
    return r;
}

// Solves parent * local = r for the local rotation.
void Transform::SetRotation(const Quat& r) { SetLocalRotation(parent ? glm::inverse(parent->Rotation()) * r : r); }

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& r)
{
    SetPosition(p);
    SetRotation(r);
}

// Multiplies axis by axis and ignores rotation, so it is only approximate for a child turned under
// an unevenly scaled parent.
Vec3 Transform::LossyScale() const
{
    Vec3 s = localScale;
    for (Transform* t = parent; t; t = t->parent) s *= t->localScale;
    return s;
}

Vec3 Transform::EulerAngles() const { return glm::degrees(glm::eulerAngles(Rotation())); }

float Transform::Heading() const
{
    Vec3 f = Forward();
    // Facing +X gives 90; facing -X gives -90, returned as 270.
    float deg = glm::degrees(std::atan2(f.x, f.z));
    return deg < 0 ? deg + 360.0f : deg;
}

Vec3 Transform::TransformPoint(const Vec3& p) const { return Vec3(LocalToWorld() * Vec4(p, 1)); }
Vec3 Transform::InverseTransformPoint(const Vec3& p) const { return Vec3(WorldToLocal() * Vec4(p, 1)); }
Vec3 Transform::TransformDirection(const Vec3& d) const { return Rotation() * d; }
Vec3 Transform::InverseTransformDirection(const Vec3& d) const { return glm::inverse(Rotation()) * d; }

void Transform::Rotate(const Vec3& eulerDeg)
{
    SetLocalRotation(localRotation * QuatEuler(eulerDeg.x, eulerDeg.y, eulerDeg.z));
}

void Transform::RotateAround(const Vec3& point, const Vec3& axis, float deg)
{
    Quat q = glm::angleAxis(glm::radians(deg), glm::normalize(axis));
    // With point at the origin and 90 degrees about +Y, (0,0,1) goes to (1,0,0).
    SetPosition(point + q * (Position() - point));
    SetRotation(q * Rotation());
}

void Transform::LookAt(const Vec3& target, const Vec3& worldUp)
{
    Vec3 dir = target - Position();
    // Too close to give a direction; the rotation stays as it was.
    if (glm::length(dir) < 1e-6f) return;
    dir = glm::normalize(dir);
    Vec3 up = worldUp;
    // An up within about 0.8 degrees of the view line fixes no roll, as when looking straight up,
    // so +Z stands in.
    if (std::abs(glm::dot(dir, glm::normalize(up))) > 0.9999f) up = Vec3(0, 0, 1);
    // quatLookAt looks down -Z; our forward is +Z.
    SetRotation(glm::quatLookAtLH(dir, up));
}

void Transform::SetParent(Transform* p, bool keepWorld)
{
    if (p == parent) return;
    for (Transform* t = p; t; t = t->parent)
        if (t == this) return;  // would make a loop
    // The world pose and scene are read while the old links still stand; afterwards they would
    // follow the new parent.
    Vec3 wp = Position();
    Quat wr = Rotation();
    Vec3 ws = LossyScale();
    Scene* oldScene = gameObject().GetScene();
    bool wasRoot = !parent;
    if (parent) {
        auto& sib = parent->children;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent = p;
    if (p) {
        p->children.push_back(this);
        if (wasRoot) gameObject().LeaveRoots();
    } else {
        gameObject().JoinRoots(oldScene);
    }
    worldDirty = false;
    Dirty();
    if (keepWorld) {
        SetPosition(wp);
        SetRotation(wr);
        if (p) {
            Vec3 ps = p->LossyScale();
            // World scale 2 under a parent of 4 becomes local 0.5; an axis where the parent's
            // scale is 0 takes the world value undivided.
            SetLocalScale(Vec3(ps.x ? ws.x / ps.x : ws.x, ps.y ? ws.y / ps.y : ws.y, ps.z ? ws.z / ps.z : ws.z));
        } else {
            SetLocalScale(ws);
        }
    }
    gameObject().RefreshActive(true);
}

Transform* Transform::Find(const std::string& childName) const
{
    for (Transform* c : children)
        if (c->gameObject().name == childName) return c;
    return nullptr;
}

Transform* Transform::Root()
{
    Transform* t = this;
    while (t->parent) t = t->parent;
    return t;
}

bool Transform::IsChildOf(const Transform* other) const
{
    for (const Transform* t = this; t; t = t->parent)
        if (t == other) return true;
    return false;
}

int Transform::SiblingIndex() const
{
    // A root gives 0 whatever its place among the scene's roots.
    if (!parent) return 0;
    auto& sib = parent->children;
    return int(std::find(sib.begin(), sib.end(), this) - sib.begin());
}
