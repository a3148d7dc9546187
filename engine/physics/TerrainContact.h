#pragma once
// Contacts between loose bodies and the ground, worked out from the heightfield's cells instead of
// one general convex test per triangle: boxes by their corners and the ground's samples inside
// them, spheres by the closest point of the ground. A resting crate then costs a few height
// look-ups per step, and it rests on the surface itself rather than on a margin above it.

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>

class btCollisionDispatcher;

// A float heightfield with its up axis along Y, as the world builds every terrain, that can answer
// where its surface is. Samples are read in place and must outlive the shape.
class TerrainShape : public btHeightfieldTerrainShape {
public:
    TerrainShape(int cols, int rows, const float* heights, float minHeight, float maxHeight);

    int Cols() const { return m_heightStickWidth; }
    int Rows() const { return m_heightStickLength; }
    btVector3 Sample(int col, int row) const  // one sample in local space, as the triangles use it
    {
        return btVector3((col - (Cols() - 1) * btScalar(0.5)) * m_localScaling.x(),
                         (m_heightfieldDataFloat[size_t(row) * size_t(Cols()) + size_t(col)] - m_localOrigin.y()) *
                             m_localScaling.y(),
                         (row - (Rows() - 1) * btScalar(0.5)) * m_localScaling.z());
    }

    // Local position to fractional column and row.
    btScalar Col(btScalar localX) const { return localX / m_localScaling.x() + (Cols() - 1) * btScalar(0.5); }
    btScalar Row(btScalar localZ) const { return localZ / m_localScaling.z() + (Rows() - 1) * btScalar(0.5); }

    // The surface above or below a local point: its height and the unit normal of the triangle
    // there; false off the field.
    bool Surface(const btVector3& local, btScalar& height, btVector3& normal) const;

    // The two triangles of cell (col, row), split as the shape's own triangles are.
    void CellTriangles(int col, int row, btVector3 (&triangles)[2][3]) const;

private:
    bool SplitAlongMainDiagonal(int col, int row) const;  // from (col, row) to (col + 1, row + 1)
};

// A convex sweep against one TerrainShape object, as the world's own sweep would do it, reporting
// each nearer hit to `callback` with its normal in world space. Triangles the shape stays clear of
// the whole way are skipped with one plane test each before any convex cast is tried, which
// leaves only the few under a character's feet.
void SweepTerrain(const btCollisionObject& terrain, const btConvexShape& shape, const btTransform& from,
                  const btTransform& to, btCollisionWorld::ConvexResultCallback& callback);

// Has the dispatcher use these contacts for boxes and spheres against a TerrainShape. Every
// heightfield in a world whose dispatcher has them must be a TerrainShape.
void RegisterTerrainContacts(btCollisionDispatcher& dispatcher);
