#pragma once
// The engine's maths types, over GLM. Rotations are quaternions; angles in the API are degrees.

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cstdint>

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
};

inline Quat QuatIdentity() { return Quat(1, 0, 0, 0); }
// Rotation from Euler angles in degrees, applied Z, then X, then Y (yaw last), as a level camera expects.
inline Quat QuatEuler(float xDeg, float yDeg, float zDeg)
{
    return glm::angleAxis(glm::radians(yDeg), Vec3(0, 1, 0)) * glm::angleAxis(glm::radians(xDeg), Vec3(1, 0, 0)) *
           glm::angleAxis(glm::radians(zDeg), Vec3(0, 0, 1));
}

// The turn from one heading to another the shorter way round, degrees in -180..180.
inline float DeltaAngle(float fromDeg, float toDeg)
{
    float d = toDeg - fromDeg;
    d = glm::clamp(d - glm::floor(d / 360) * 360, 0.0f, 360.0f);
    return d > 180 ? d - 360 : d;
}

// The point of triangle (a, b, c) closest to p.
inline Vec3 ClosestOnTriangle(Vec3 p, Vec3 a, Vec3 b, Vec3 c)
{
    const Vec3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return a;
    const Vec3 bp = p - b;
    const float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return b;
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    const Vec3 cp = p - c;
    const float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const float denom = 1.0f / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

// A stateless mix of 32 bits, the same on every platform: places and tints from a number. The rain's
// vertex shader repeats it, so the CPU and the GPU deal the same drops.
constexpr uint32_t HashU32(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

// The same for a pair of whole numbers: a grid cell, or a place in centimetres.
constexpr uint32_t HashGrid(uint32_t x, uint32_t z, uint32_t salt = 0)
{
    return HashU32(x * 73856093u ^ z * 19349663u ^ salt);
}
