#include "engine/physics/CharacterMotor.h"

#include "engine/physics/SweepCallback.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

const Vec3 kUp(0, 1, 0);
constexpr float kEpsilon = 1e-5f;
constexpr int kSlideIterations = 4;
constexpr int kRecoverIterations = 4;

// What blocks a character: everything solid, on every layer, but itself.
QueryFilter BlockingFilter(const btCollisionObject* self)
{
    QueryFilter f;
    f.ignoreTriggers = true;
    f.skipIgnoreRaycast = false;
    f.self = self;
    return f;
}

// The deepest overlap of the capsule with anything solid, as the direction that takes it out.
class PenetrationCallback : public btCollisionWorld::ContactResultCallback {
public:
    explicit PenetrationCallback(const btCollisionObject* self) : filter(BlockingFilter(self)), self(self) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return filter.Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper* b, int, int) override
    {
        float depth = -cp.getDistance();
        if (depth <= deepest) return 0;
        btVector3 n = cp.m_normalWorldOnB;  // points from B towards A
        if (b->getCollisionObject() == self) n = -n;
        deepest = depth;
        push = ToVec3(n);
        return 0;
    }

    QueryFilter filter;
    const btCollisionObject* self;
    float deepest = 1e-4f;
    Vec3 push{0, 0, 0};
};

}  // namespace

CharacterMotor::CharacterMotor(const CharacterDesc& desc) : desc(desc) {}

void CharacterMotor::Commit()
{
    velocity = pending.velocity;
    flags = pending.flags;
    grounded = (flags & CollisionBelow) != 0;
}

uint32_t CharacterMotor::Move(btCollisionWorld& w, btCollisionObject& s, Vec3 delta, float dt)
{
    world = &w;
    self = &s;
    touches.clear();
    moved = 0;
    cosSlope = std::cos(glm::radians(std::clamp(desc.slopeLimit, 0.0f, 90.0f)));

    Vec3 start = ToVec3(s.getWorldTransform().getOrigin());
    if (glm::length(delta) < desc.minMoveDistance) {
        pending = {Vec3(0), flags};
        world = nullptr;
        self = nullptr;
        return flags;
    }

    Vec3 pos = Recover(start);
    Vec3 from = pos;
    bool walking = glm::length(Vec3(delta.x, 0, delta.z)) > kEpsilon;
    float lift = (grounded && walking && delta.y <= 0) ? std::max(desc.stepOffset, 0.0f) : 0.0f;
    bool climbedSteep = false;
    uint32_t result = Pass(pos, delta, lift, climbedSteep);
    if (climbedSteep) {
        // The step lift carried the capsule onto a slope it may not climb: walk again without it.
        pos = from;
        touches.clear();
        moved = 0;
        result = Pass(pos, delta, 0, climbedSteep);
    }

    btTransform t = s.getWorldTransform();
    t.setOrigin(ToBt(pos));
    s.setWorldTransform(t);
    pending = {dt > 0 ? (pos - start) / dt : Vec3(0), result};
    world = nullptr;
    self = nullptr;
    return result;
}

// One attempt at the move in three passes: up (step lift, or the upward part of the move), along
// the ground, then down again (the lift back, and the downward part).
uint32_t CharacterMotor::Pass(Vec3& pos, Vec3 delta, float lift, bool& climbedSteep)
{
    uint32_t result = CollisionNone;
    Vec3 start = pos;
    float rise = std::max(delta.y, 0.0f);
    float fall = std::max(-delta.y, 0.0f);

    float up = lift + rise;
    if (up > 0) {
        float probe = rise > 0 ? up + 2 * desc.skinWidth : up;
        Hit hit;
        if (Sweep(pos, kUp, probe, hit)) {
            up = Travel(hit, kUp, up);
            if (rise > 0) {
                result |= CollisionAbove;
                Touched(hit, kUp);
            }
        }
        pos += kUp * up;
        if (rise > 0) moved += up;
    }

    Slide(pos, Vec3(delta.x, 0, delta.z), result, kSlideIterations);
    Descend(pos, start, std::max(up - rise, 0.0f) + fall, lift, result, climbedSteep);
    return result;
}

// Collide-and-slide along the ground. Climbable surfaces are followed upwards keeping the
// horizontal motion; walls (steeper than the slope limit) take away the part of the motion that
// goes into them, and two walls at once leave only the crease between them.
void CharacterMotor::Slide(Vec3& pos, Vec3 move, uint32_t& result, int iterations)
{
    Vec3 rest = move;
    Vec3 lastPlane(0);
    for (int i = 0; i < iterations; ++i) {
        float length = glm::length(rest);
        if (length < kEpsilon) break;
        Vec3 dir = rest / length;
        Hit hit;
        if (!Sweep(pos, dir, length, hit)) {
            pos += rest;
            moved += length;
            break;
        }
        float d = Travel(hit, dir, length);
        pos += dir * d;
        moved += d;
        Touched(hit, dir);

        Vec3 left = dir * (length - d);
        Vec3 plane;
        Vec3 toward(hit.point.x - pos.x, 0, hit.point.z - pos.z);
        float reach = glm::length(toward);
        std::optional<Vec3> face;
        if (reach > kEpsilon) {
            float half = HalfHeight();
            float y = std::clamp(hit.point.y - 0.01f, pos.y - half + 0.01f, pos.y + half - 0.01f);
            face = FaceNormal(Vec3(pos.x, y, pos.z), toward / reach, reach + 0.05f);
        }
        Vec3 surface = face ? *face : hit.normal;
        if (surface.y >= cosSlope && surface.y > kEpsilon) {
            left.y = -(left.x * surface.x + left.z * surface.z) / surface.y;
            plane = surface;
        } else {
            result |= CollisionSides;
            Vec3 wall(hit.normal.x, 0, hit.normal.z);
            float wl = glm::length(wall);
            wall = wl > kEpsilon ? wall / wl : hit.normal;
            left.y = 0;
            left -= wall * std::min(glm::dot(left, wall), 0.0f);
            plane = wall;
        }
        if (i > 0 && glm::dot(left, lastPlane) < -kEpsilon) {
            Vec3 crease = glm::cross(lastPlane, plane);
            float cl = glm::length(crease);
            left = cl > kEpsilon ? crease / cl * glm::dot(left, crease / cl) : Vec3(0);
        }
        lastPlane = plane;
        rest = left;
    }
}

// Moves down by `distance`, looking two skin widths further so that ground within the skin counts
// as touched. Ground too steep to stand on lets the capsule slide down it instead; when the step
// lift is what put the capsule on such ground, the whole move is redone without the lift.
void CharacterMotor::Descend(Vec3& pos, Vec3 start, float distance, float lift, uint32_t& result, bool& climbedSteep)
{
    Hit hit;
    if (!Sweep(pos, -kUp, distance + 2 * desc.skinWidth, hit)) {
        pos -= kUp * distance;
        moved += distance;
        return;
    }
    float d = Travel(hit, -kUp, distance);
    pos -= kUp * d;
    moved += d;
    result |= CollisionBelow;
    Touched(hit, -kUp);

    // Whether the contact holds the capsule up. A steep contact normal is either a steep face or
    // an edge the capsule rests on; a probe just beyond the contact tells them apart (an edge has
    // a top there). With the step lift, nothing higher than a step may hold it.
    float ground = start.y - HalfHeight() - desc.skinWidth;
    bool low = lift == 0 || hit.point.y <= ground + desc.stepOffset + 0.01f;
    bool holds = low && hit.normal.y >= cosSlope;
    if (low && !holds) {
        Vec3 away(hit.point.x - pos.x, 0, hit.point.z - pos.z);
        float reach = glm::length(away);
        if (reach > kEpsilon) {
            std::optional<Vec3> top = FaceNormal(hit.point + away / reach * 0.05f + kUp * 0.3f, -kUp, 0.6f);
            holds = top && top->y >= cosSlope;
        }
    }
    if (holds) return;
    if (lift > 0 && pos.y > start.y + kEpsilon) {
        climbedSteep = true;
        return;
    }
    Vec3 left = -kUp * (distance - d);
    left -= hit.normal * glm::dot(left, hit.normal);
    float length = glm::length(left);
    if (length < kEpsilon) return;
    Vec3 dir = left / length;
    Hit slide;
    float t = Sweep(pos, dir, length, slide) ? Travel(slide, dir, length) : length;
    if (slide.object) Touched(slide, dir);
    pos += dir * t;
    moved += t;
}

Vec3 CharacterMotor::Recover(Vec3 pos)
{
    btTransform t = self->getWorldTransform();
    for (int i = 0; i < kRecoverIterations; ++i) {
        t.setOrigin(ToBt(pos));
        self->setWorldTransform(t);
        PenetrationCallback overlap(self);
        world->contactTest(self, overlap);
        if (overlap.push == Vec3(0)) break;
        pos += overlap.push * (overlap.deepest + 0.001f);
    }
    t.setOrigin(ToBt(pos));
    self->setWorldTransform(t);
    return pos;
}

bool CharacterMotor::Sweep(Vec3 from, Vec3 dir, float distance, Hit& hit) const
{
    if (distance <= 0) return false;
    auto* shape = static_cast<btConvexShape*>(self->getCollisionShape());
    SweepCallback cb(BlockingFilter(self), ToBt(dir));
    btTransform a(btQuaternion::getIdentity(), ToBt(from));
    btTransform b(btQuaternion::getIdentity(), ToBt(from + dir * distance));
    ConvexSweep(*world, *shape, a, b, cb);
    if (!cb.hitObject) return false;
    hit.object = cb.hitObject;
    hit.distance = cb.m_closestHitFraction * distance;
    hit.point = ToVec3(cb.hitPoint);
    hit.normal = ToVec3(cb.hitNormal);
    return true;
}

std::optional<Vec3> CharacterMotor::FaceNormal(Vec3 origin, Vec3 dir, float length) const
{
    btVector3 from = ToBt(origin);
    btVector3 to = ToBt(origin + dir * length);
    RayCallback cb(BlockingFilter(self), from, to);
    world->rayTest(from, to, cb);
    if (!cb.hasHit()) return std::nullopt;
    Vec3 n = ToVec3(cb.m_hitNormalWorld);
    float l = glm::length(n);
    if (l < kEpsilon || glm::dot(n, dir) >= 0) return std::nullopt;
    return n / l;
}

// How far to go towards a hit so that the capsule stops a skin width off the surface.
float CharacterMotor::Travel(const Hit& hit, Vec3 dir, float wanted) const
{
    float facing = std::max(-glm::dot(dir, hit.normal), 0.05f);
    return std::clamp(hit.distance - desc.skinWidth / facing, 0.0f, wanted);
}

void CharacterMotor::Touched(const Hit& hit, Vec3 dir)
{
    for (const Touch& t : touches)
        if (t.object == hit.object) return;
    touches.push_back({hit.object, hit.point, hit.normal, dir, moved});
}
