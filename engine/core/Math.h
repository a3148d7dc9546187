#pragma once
// The engine's maths types, over GLM. Rotations are quaternions; angles in the API are degrees.

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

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
