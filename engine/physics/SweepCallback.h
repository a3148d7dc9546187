#pragma once
// Closest-hit sweep, ray and contact callbacks that see only what a query is allowed to see.
// Internal to engine/physics. A collision object's user index holds its layer; triggers carry
// CF_NO_CONTACT_RESPONSE.

#include "engine/physics/BulletMath.h"
#include "engine/physics/TerrainContact.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <cstdint>

constexpr int kIgnoreRaycastLayer = 2;

// Which collision objects a query considers.
struct QueryFilter {
    uint32_t layerMask = ~0u;
    bool ignoreTriggers = false;
    bool skipIgnoreRaycast = true;            // casts skip layer 2; the character's own sweeps do not
    const btCollisionObject* self = nullptr;  // never seen

    bool Accepts(const btCollisionObject* o) const
    {
        if (o == self) return false;
        if (ignoreTriggers && (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) return false;
        int layer = o->getUserIndex();
        if (skipIgnoreRaycast && layer == kIgnoreRaycastLayer) return false;
        return (layerMask >> layer) & 1u;
    }
};

// Closest convex sweep hit. Skips surfaces the shape is moving away from (touching them must not
// stop a slide) and, when given the cast shape, every convex collider the shape already overlaps
// at its start: those are left out cheaply, before Bullet would work out how deep they overlap.
class SweepCallback : public btCollisionWorld::ConvexResultCallback {
public:
    SweepCallback(const QueryFilter& filter, const btVector3& direction) : filter(filter), direction(direction) {}

    void SkipStartOverlaps(const btConvexShape* shape, const btTransform& start)
    {
        castShape = shape;
        castStart = start;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!filter.Accepts(o)) return false;
        if (deferTerrain && o->getCollisionShape()->getShapeType() == TERRAIN_SHAPE_PROXYTYPE &&
            terrainCount < kMaxTerrains) {
            terrains[terrainCount++] = o;
            return false;
        }
        return !castShape || !o->getCollisionShape()->isConvex() || !OverlapsAtStart(o);
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override
    {
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (n.length2() < 1e-12f) return m_closestHitFraction;
        n.normalize();
        if (n.dot(direction) > -1e-4f) return m_closestHitFraction;
        if (castShape && r.m_hitFraction <= 1e-6f)  // a triangle of a mesh overlapped at the start
            return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        hitObject = r.m_hitCollisionObject;
        hitNormal = n;
        hitPoint = r.m_hitPointLocal;
        return r.m_hitFraction;
    }

    QueryFilter filter;
    btVector3 direction;
    const btCollisionObject* hitObject = nullptr;
    btVector3 hitNormal{0, 0, 0};
    btVector3 hitPoint{0, 0, 0};

    // Heightfields the sweep passes over, left for SweepTerrain (see ConvexSweep).
    static constexpr int kMaxTerrains = 8;
    bool deferTerrain = false;
    mutable const btCollisionObject* terrains[kMaxTerrains] = {};
    mutable int terrainCount = 0;

private:
    // GJK on the shapes' cores only: a core-to-core distance below the margins, or no answer at
    // all (the cores cross), both mean overlap.
    bool OverlapsAtStart(const btCollisionObject* o) const
    {
        btVector3 aMin, aMax, bMin, bMax;
        castShape->getAabb(castStart, aMin, aMax);
        o->getCollisionShape()->getAabb(o->getWorldTransform(), bMin, bMax);
        if (!TestAabbAgainstAabb2(aMin, aMax, bMin, bMax)) return false;
        btVoronoiSimplexSolver simplex;
        btGjkPairDetector gjk(castShape, static_cast<const btConvexShape*>(o->getCollisionShape()), &simplex, nullptr);
        btDiscreteCollisionDetectorInterface::ClosestPointInput in;
        in.m_transformA = castStart;
        in.m_transformB = o->getWorldTransform();
        btPointCollector out;
        gjk.getClosestPoints(in, out, nullptr);
        return !out.m_hasResult || out.m_distance < 0;
    }

    const btConvexShape* castShape = nullptr;
    btTransform castStart;
};

// The world's closest-hit sweep, with every heightfield it passes over swept by SweepTerrain.
inline void ConvexSweep(const btCollisionWorld& world, const btConvexShape& shape, const btTransform& from,
                        const btTransform& to, SweepCallback& callback)
{
    callback.deferTerrain = true;
    callback.terrainCount = 0;
    world.convexSweepTest(&shape, from, to, callback, 0);
    for (int i = 0; i < callback.terrainCount; ++i) SweepTerrain(*callback.terrains[i], shape, from, to, callback);
}

// Closest ray hit through a QueryFilter. Uses the GJK ray cast: the default one lands up to a
// centimetre off a box's faces and rounds its normals near edges.
class RayCallback : public btCollisionWorld::ClosestRayResultCallback {
public:
    RayCallback(const QueryFilter& filter, const btVector3& from, const btVector3& to)
        : ClosestRayResultCallback(from, to), filter(filter)
    {
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return filter.Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }

    QueryFilter filter;
};
