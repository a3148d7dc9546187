#pragma once
// Conversions between the engine's maths types and Bullet's. Internal to engine/physics.

#include "engine/core/Math.h"

#include <btBulletCollisionCommon.h>

inline btVector3 ToBt(Vec3 v) { return btVector3(v.x, v.y, v.z); }
inline btQuaternion ToBt(Quat q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Vec3 ToVec3(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline Quat ToQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
