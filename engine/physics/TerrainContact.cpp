#include "engine/physics/TerrainContact.h"

#include "engine/physics/BulletMath.h"

#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>
#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btContinuousConvexCollision.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>
#include <cmath>

TerrainShape::TerrainShape(int cols, int rows, const float* heights, float minHeight, float maxHeight)
    // Each cell splits along the diagonal from (c, r) to (c + 1, r + 1), as the drawn terrain and
    // the navigation mesh split it, so that what stands on the ground stands on what is seen.
    : btHeightfieldTerrainShape(cols, rows, heights, minHeight, maxHeight, 1, /*flipQuadEdges=*/true)
{
}

void TerrainShape::CellTriangles(int x, int j, btVector3 (&t)[2][3]) const
{
    const btVector3 v00 = Sample(x, j), v10 = Sample(x + 1, j), v01 = Sample(x, j + 1), v11 = Sample(x + 1, j + 1);
    if (SplitAlongMainDiagonal(x, j)) {
        t[0][0] = v00, t[0][1] = v01, t[0][2] = v11;  // the half where row fraction >= column fraction
        t[1][0] = v00, t[1][1] = v11, t[1][2] = v10;
    } else {
        t[0][0] = v00, t[0][1] = v01, t[0][2] = v10;  // the half where the fractions sum to at most 1
        t[1][0] = v10, t[1][1] = v01, t[1][2] = v11;
    }
}

bool TerrainShape::SplitAlongMainDiagonal(int x, int j) const
{
    return m_flipQuadEdges || (m_useDiamondSubdivision && !((j + x) & 1)) || (m_useZigzagSubdivision && !(j & 1));
}

bool TerrainShape::Surface(const btVector3& p, btScalar& height, btVector3& normal) const
{
    const btScalar col = Col(p.x()), row = Row(p.z());
    if (!(col >= 0 && row >= 0 && col <= Cols() - 1 && row <= Rows() - 1)) return false;
    const int x = std::min(int(col), Cols() - 2), j = std::min(int(row), Rows() - 2);
    const btScalar fx = col - x, fz = row - j;
    btVector3 t[2][3];
    CellTriangles(x, j, t);
    const int half = SplitAlongMainDiagonal(x, j) ? (fz >= fx ? 0 : 1) : (fx + fz <= 1 ? 0 : 1);
    const btVector3& a = t[half][0];
    normal = (t[half][1] - a).cross(t[half][2] - a);
    const btScalar length = normal.length();
    if (!(length > SIMD_EPSILON)) return false;
    normal /= normal.y() < 0 ? -length : length;
    height = a.y() - (normal.x() * (p.x() - a.x()) + normal.z() * (p.z() - a.z())) / normal.y();
    return true;
}

namespace {

// The point of triangle (a, b, c) closest to p.
btVector3 ClosestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c)
{
    return ToBt(::ClosestOnTriangle(ToVec3(p), ToVec3(a), ToVec3(b), ToVec3(c)));
}

// Cells of the field whose samples span local x in [x0, x1] and z in [z0, z1], clamped to it.
struct CellRange {
    int x0, x1, j0, j1;
    bool Empty() const { return x0 > x1 || j0 > j1; }
};

CellRange CellsUnder(const TerrainShape& field, btScalar x0, btScalar x1, btScalar z0, btScalar z1)
{
    auto clampCell = [](btScalar f, int cells) {  // NaN lands on -1, which leaves the range empty
        return f >= btScalar(cells) ? cells : f >= -1 ? int(std::floor(f)) : -1;
    };
    CellRange r{clampCell(field.Col(x0), field.Cols() - 1), clampCell(field.Col(x1), field.Cols() - 1),
                clampCell(field.Row(z0), field.Rows() - 1), clampCell(field.Row(z1), field.Rows() - 1)};
    r.x0 = std::max(r.x0, 0), r.j0 = std::max(r.j0, 0);
    r.x1 = std::min(r.x1, field.Cols() - 2), r.j1 = std::min(r.j1, field.Rows() - 2);
    return r;
}

// Contacts of one convex shape against a TerrainShape, added in the terrain's terms (its point and
// normal); `swapped` when the pair came with the terrain first.
class TerrainAlgorithm : public btActivatingCollisionAlgorithm {
public:
    TerrainAlgorithm(const btCollisionAlgorithmConstructionInfo& info, const btCollisionObjectWrapper* body0,
                     const btCollisionObjectWrapper* body1, bool swapped)
        : btActivatingCollisionAlgorithm(info, body0, body1), swapped(swapped)
    {
        manifold = m_dispatcher->getNewManifold(body0->getCollisionObject(), body1->getCollisionObject());
    }

    ~TerrainAlgorithm() override
    {
        if (manifold) m_dispatcher->releaseManifold(manifold);
    }

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo&, btManifoldResult* result) override
    {
        result->setPersistentManifold(manifold);
        const btCollisionObjectWrapper* convex = swapped ? body1 : body0;
        const btCollisionObjectWrapper* ground = swapped ? body0 : body1;
        Contacts contacts{*static_cast<const TerrainShape*>(ground->getCollisionShape()), ground->getWorldTransform(),
                          manifold->getContactBreakingThreshold(), swapped, *result};
        if (convex->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE)
            contacts.Box(*static_cast<const btBoxShape*>(convex->getCollisionShape()), convex->getWorldTransform());
        else {
            // A ball touches the ground at one point: keeping the points it rolled off would only
            // give the solver more rows to work through.
            manifold->clearManifold();
            contacts.Sphere(static_cast<const btSphereShape*>(convex->getCollisionShape())->getRadius(),
                            convex->getWorldTransform().getOrigin());
        }
        result->refreshContactPoints();
    }

    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override
    {
        return 1;
    }

    void getAllContactManifolds(btManifoldArray& manifolds) override
    {
        if (manifold) manifolds.push_back(manifold);
    }

    struct CreateFunc : btCollisionAlgorithmCreateFunc {
        explicit CreateFunc(bool terrainFirst) { m_swapped = terrainFirst; }

        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                       const btCollisionObjectWrapper* body0,
                                                       const btCollisionObjectWrapper* body1) override
        {
            void* memory = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(TerrainAlgorithm));
            return new (memory) TerrainAlgorithm(info, body0, body1, m_swapped);
        }
    };

private:
    struct Contacts {
        const TerrainShape& field;
        const btTransform& pose;  // the terrain's
        btScalar threshold;
        bool swapped;
        btManifoldResult& result;

        // normal: unit, local, from the ground towards the body; point: local, on the ground;
        // depth: negative while they overlap.
        void Add(const btVector3& localNormal, const btVector3& localPoint, btScalar depth) const
        {
            const btVector3 normal = pose.getBasis() * localNormal, point = pose * localPoint;
            if (swapped) result.addContactPoint(-normal, point + normal * depth, depth);
            else result.addContactPoint(normal, point, depth);
        }

        void Box(const btBoxShape& box, const btTransform& boxPose) const
        {
            const btVector3 half = box.getHalfExtentsWithMargin();
            const btTransform toLocal = pose.inverseTimes(boxPose);  // box space to terrain space
            btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
            // Corners under the surface, or within the threshold above it.
            for (int i = 0; i < 8; ++i) {
                const btVector3 corner = toLocal * btVector3(i & 1 ? half.x() : -half.x(), i & 2 ? half.y() : -half.y(),
                                                             i & 4 ? half.z() : -half.z());
                lo.setMin(corner);
                hi.setMax(corner);
                btScalar height;
                btVector3 normal;
                if (!field.Surface(corner, height, normal)) continue;
                const btScalar depth = (corner.y() - height) * normal.y();
                if (depth < threshold) Add(normal, corner - normal * depth, depth);
            }
            // Ground samples inside the box, or within the threshold of one of its faces: a crate on
            // a hump, or larger than a cell, rests on them rather than sinking between its corners.
            // Only the face turned most towards the ground takes these: a sample just beside a side
            // face, or just ahead of a crate sliding down a slope, would otherwise shove it sideways
            // or trip it over.
            const btTransform toBox = toLocal.inverse();
            const btVector3 up = toBox.getBasis() * btVector3(0, 1, 0);
            const int axis = up.closestAxis();
            const btScalar side = up[axis] < 0 ? 1 : -1;  // the bottom face's side of the box along axis
            btVector3 face(0, 0, 0);
            face[axis] = side;
            const btVector3 normal = -(toLocal.getBasis() * face);
            const CellRange cells = CellsUnder(field, lo.x(), hi.x(), lo.z(), hi.z());
            if (cells.Empty()) return;
            for (int j = cells.j0; j <= cells.j1 + 1; ++j)
                for (int x = cells.x0; x <= cells.x1 + 1; ++x) {
                    const btVector3 sample = field.Sample(x, j), inBox = toBox * sample;
                    const btScalar outside = inBox[axis] * side - half[axis];
                    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
                    if (outside < threshold && inBox[axis] * side > 0 && std::abs(inBox[u]) <= half[u] &&
                        std::abs(inBox[v]) <= half[v])
                        Add(normal, sample, outside);
                }
        }

        void Sphere(btScalar radius, const btVector3& centre) const
        {
            const btVector3 c = pose.invXform(centre);
            btScalar height;
            btVector3 normal;
            if (field.Surface(c, height, normal) && c.y() < height) {
                // Centre under the ground: out the way it came, along the surface's normal.
                const btScalar depth = (c.y() - height) * normal.y() - radius;
                Add(normal, c - normal * (depth + radius), depth);
                return;
            }
            const btScalar reach = radius + threshold;
            const CellRange cells = CellsUnder(field, c.x() - reach, c.x() + reach, c.z() - reach, c.z() + reach);
            if (cells.Empty()) return;
            btScalar nearest = reach * reach;
            btVector3 closest(0, 0, 0);
            bool found = false;
            btVector3 t[2][3];
            for (int j = cells.j0; j <= cells.j1; ++j)
                for (int x = cells.x0; x <= cells.x1; ++x) {
                    field.CellTriangles(x, j, t);
                    for (const auto& tri : t) {
                        const btVector3 q = ClosestOnTriangle(c, tri[0], tri[1], tri[2]);
                        const btScalar d2 = (c - q).length2();
                        if (d2 < nearest) nearest = d2, closest = q, found = true;
                    }
                }
            if (!found) return;
            const btScalar distance = std::sqrt(nearest);
            if (distance > SIMD_EPSILON) normal = (c - closest) / distance;
            else if (!field.Surface(c, height, normal)) normal = btVector3(0, 1, 0);
            Add(normal, closest, distance - radius);
        }
    };

    btPersistentManifold* manifold = nullptr;
    bool swapped;
};

TerrainAlgorithm::CreateFunc bodyFirst(false), terrainFirst(true);

// How far the shape at `pose` is clear of the plane dot(normal, p) = offset, on the side the normal
// faces: negative once any of it reaches the plane or crosses it.
btScalar Clearance(const btConvexShape& shape, const btTransform& pose, const btVector3& normal, btScalar offset)
{
    const btVector3 nearest = pose * shape.localGetSupportingVertex(pose.getBasis().transpose() * -normal);
    return normal.dot(nearest) - offset;
}

// A sweep that is a ball's: a sphere, or an upright capsule moving straight up or down, which can
// only meet the ground with the cap it leads with. Centre at the start, in the terrain's space.
bool LeadingBall(const btConvexShape& shape, const btTransform& from, const btVector3& move, btVector3& centre,
                 btScalar& radius)
{
    if (shape.getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        centre = from.getOrigin();
        radius = static_cast<const btSphereShape&>(shape).getRadius();
        return true;
    }
    if (shape.getShapeType() != CAPSULE_SHAPE_PROXYTYPE) return false;
    const auto& capsule = static_cast<const btCapsuleShape&>(shape);
    const btVector3 axis = from.getBasis().getColumn(capsule.getUpAxis());
    const btScalar length = move.length();
    if (length < SIMD_EPSILON || std::abs(axis.y()) < 1 - 1e-6f ||
        std::abs(move.x()) + std::abs(move.z()) > 1e-6f * length)
        return false;
    const btScalar lead = (move.y() < 0) == (axis.y() < 0) ? 1 : -1;  // along the axis, towards the motion
    centre = from.getOrigin() + axis * (capsule.getHalfHeight() * lead);
    radius = capsule.getRadius();
    return true;
}

enum class BallSweep { Miss, Hit, StartsTouching };

// When a ball of `radius` starting at c and moving by m first touches triangle v: the fraction of
// the move, the point of the triangle touched and the normal there, facing the ball.
BallSweep SweepBall(const btVector3& c, const btVector3& m, btScalar radius, const btVector3 (&v)[3], btVector3 normal,
                    btScalar& fraction, btVector3& point, btVector3& facing)
{
    const btScalar r2 = radius * radius;
    if ((ClosestOnTriangle(c, v[0], v[1], v[2]) - c).length2() < r2) return BallSweep::StartsTouching;
    btScalar side = normal.dot(c - v[0]);
    if (side < 0) normal = -normal, side = -side;
    const btScalar approach = -normal.dot(m);
    // On the face: where the ball first reaches the plane, if that is inside the triangle.
    if (approach > SIMD_EPSILON && side >= radius) {
        const btScalar t = (side - radius) / approach;
        if (t > 1) return BallSweep::Miss;
        const btVector3 onPlane = c + m * t - normal * radius;
        if ((ClosestOnTriangle(onPlane, v[0], v[1], v[2]) - onPlane).length2() < 1e-10f) {
            fraction = t, point = onPlane, facing = normal;
            return BallSweep::Hit;
        }
    }
    // Otherwise on an edge or a corner: the first root of |c + m t - x| = radius for each.
    btScalar best = 1;
    bool found = false;
    const btScalar mm = m.length2();
    for (int i = 0; i < 3; ++i) {
        const btVector3 rel = c - v[i];
        const btScalar b = 2 * m.dot(rel), k = rel.length2() - r2, disc = b * b - 4 * mm * k;
        if (mm > SIMD_EPSILON && disc >= 0) {
            const btScalar t = (-b - std::sqrt(disc)) / (2 * mm);
            if (t >= 0 && t <= best) best = t, point = v[i], found = true;
        }
        const btVector3 edge = v[(i + 1) % 3] - v[i];
        const btScalar ee = edge.length2(), em = edge.dot(m), er = edge.dot(rel);
        const btScalar qa = ee * mm - em * em, qb = 2 * (ee * m.dot(rel) - em * er), qc = ee * k - er * er;
        const btScalar d = qb * qb - 4 * qa * qc;
        if (qa <= SIMD_EPSILON * ee || d < 0) continue;  // moving along the edge: its ends decide
        const btScalar t = (-qb - std::sqrt(d)) / (2 * qa);
        const btScalar along = (er + em * t) / ee;
        if (t >= 0 && t <= best && along >= 0 && along <= 1) best = t, point = v[i] + edge * along, found = true;
    }
    if (!found) return BallSweep::Miss;
    fraction = best;
    facing = (c + m * best - point).normalized();
    return BallSweep::Hit;
}

}  // namespace

void SweepTerrain(const btCollisionObject& terrain, const btConvexShape& shape, const btTransform& from,
                  const btTransform& to, btCollisionWorld::ConvexResultCallback& callback)
{
    const auto& field = *static_cast<const TerrainShape*>(terrain.getCollisionShape());
    const btTransform& pose = terrain.getWorldTransform();
    const btTransform a = pose.inverseTimes(from), b = pose.inverseTimes(to);
    const btScalar margin = field.getMargin();
    btVector3 lo, hi, lo2, hi2;
    shape.getAabb(a, lo, hi);
    shape.getAabb(b, lo2, hi2);
    lo.setMin(lo2);
    hi.setMax(hi2);
    const CellRange cells = CellsUnder(field, lo.x() - margin, hi.x() + margin, lo.z() - margin, hi.z() + margin);
    if (cells.Empty()) return;
    // A shape that only moves stays above a plane the whole way if it is above it at both ends.
    const bool turns = !(a.getBasis() == b.getBasis());
    // A ball's sweep is worked out exactly, against the triangles widened by the margin.
    btVector3 ballCentre(0, 0, 0);
    btScalar ballRadius = 0;
    const btVector3 move = b.getOrigin() - a.getOrigin();
    const bool ball = !turns && LeadingBall(shape, a, move, ballCentre, ballRadius);
    btVector3 t[2][3];
    for (int j = cells.j0; j <= cells.j1; ++j)
        for (int x = cells.x0; x <= cells.x1; ++x) {
            field.CellTriangles(x, j, t);
            for (int k = 0; k < 2; ++k) {
                const btVector3(&v)[3] = t[k];
                if (lo.y() > std::max({v[0].y(), v[1].y(), v[2].y()}) + margin ||
                    hi.y() < std::min({v[0].y(), v[1].y(), v[2].y()}) - margin)
                    continue;
                btVector3 normal = (v[1] - v[0]).cross(v[2] - v[0]);
                if (normal.length2() < SIMD_EPSILON) continue;
                normal.normalize();
                if (!turns) {
                    // Clear of the triangle's plane, widened by the margin, on the same side at
                    // both ends: it never reaches the triangle.
                    const btScalar plane = normal.dot(v[0]);
                    auto above = [&](const btTransform& at) {
                        return Clearance(shape, at, normal, plane + margin) > 0;
                    };
                    auto below = [&](const btTransform& at) {
                        return Clearance(shape, at, -normal, margin - plane) > 0;
                    };
                    if ((above(a) && above(b)) || (below(a) && below(b))) continue;
                }
                btCollisionWorld::LocalShapeInfo info{0, (j * (field.Cols() - 1) + x) * 2 + k};
                if (ball) {
                    btScalar fraction = 1;
                    btVector3 point(0, 0, 0), facing(0, 1, 0);
                    const BallSweep swept =
                        SweepBall(ballCentre, move, ballRadius + margin, v, normal, fraction, point, facing);
                    if (swept == BallSweep::Miss) continue;
                    if (swept == BallSweep::Hit) {
                        if (fraction < callback.m_closestHitFraction) {
                            btCollisionWorld::LocalConvexResult hit(&terrain, &info, pose.getBasis() * facing,
                                                                    pose * (point + facing * margin), fraction);
                            callback.addSingleResult(hit, true);
                        }
                        continue;
                    }
                }
                btTriangleShape triangle(v[0], v[1], v[2]);
                triangle.setMargin(margin);
                btVoronoiSimplexSolver simplex;
                btGjkEpaPenetrationDepthSolver penetration;
                btContinuousConvexCollision cast(&shape, &triangle, &simplex, &penetration);
                btConvexCast::CastResult result;
                result.m_fraction = 1;
                result.m_allowedPenetration = 0;
                const btTransform identity = btTransform::getIdentity();
                if (!cast.calcTimeOfImpact(a, b, identity, identity, result) || result.m_normal.length2() <= 1e-4f ||
                    result.m_fraction >= callback.m_closestHitFraction)
                    continue;
                btCollisionWorld::LocalConvexResult hit(&terrain, &info, pose.getBasis() * result.m_normal.normalized(),
                                                        pose * result.m_hitPoint, result.m_fraction);
                callback.addSingleResult(hit, true);
            }
        }
}

void RegisterTerrainContacts(btCollisionDispatcher& dispatcher)
{
    for (int shape : {BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE}) {
        dispatcher.registerCollisionCreateFunc(shape, TERRAIN_SHAPE_PROXYTYPE, &bodyFirst);
        dispatcher.registerCollisionCreateFunc(TERRAIN_SHAPE_PROXYTYPE, shape, &terrainFirst);
    }
}
