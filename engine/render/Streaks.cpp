#include "engine/render/Streaks.h"

#include <cmath>

// The GL renderer's streak shader does the same arithmetic; keep the two in step.
namespace {

float Unit(std::uint32_t x) { return float(HashU32(x) >> 8) / 16777216.0f; }  // [0, 1)

// x moved into [-size/2, size/2) by whole sizes.
float Wrap(float x, float size) { return x - size * std::floor(x / size + 0.5f); }

struct Placed {
    Vec3 low;  // relative to the centre
    Vec3 velocity;
};

Placed Place(const StreakField& f, int i)
{
    const Vec3 size = glm::max(f.boxSize, Vec3(0.01f));
    const std::uint32_t d = HashU32(f.SeedKey() + std::uint32_t(i));
    const float own = f.speed * (1 + f.speedSpread * (2 * Unit(d ^ 0x68bc21ebu) - 1));
    const Vec3 v(f.wind.x, f.wind.y - own, f.wind.z);
    const float y = (Unit(d) - 0.5f) * size.y + v.y * f.time - f.centre.y;
    const float fall = std::floor(y / size.y + 0.5f);  // which time round the box this is
    const std::uint32_t at = HashU32(d + std::uint32_t(int(fall)) * 0x9E3779B9u);
    Placed p;
    p.low.x = Wrap((Unit(at) - 0.5f) * size.x + v.x * f.time - f.centre.x, size.x);
    p.low.y = y - fall * size.y;
    p.low.z = Wrap((Unit(at ^ 0x2c1b3c6du) - 0.5f) * size.z + v.z * f.time - f.centre.z, size.z);
    p.velocity = v;
    return p;
}

}  // namespace

std::uint32_t StreakField::SeedKey() const { return HashU32(seed * 0x27d4eb2fu + 0x165667b1u); }

Vec3 StreakField::Drop(int i) const { return centre + Place(*this, i).low; }

Vec3 StreakField::Velocity(int i) const { return Place(*this, i).velocity; }

Aabb StreakField::Bounds() const
{
    const Vec3 reach = glm::max(boxSize, Vec3(0.01f)) * 0.5f + Vec3(length + width);
    Aabb b;
    b.Add(centre - reach);
    b.Add(centre + reach);
    return b;
}

MeshData StreakField::Mesh(Vec3 eye) const
{
    MeshData m;
    const float halfWidth = width * 0.5f;
    const Color lower{1, 1, 1, 1}, upper{1, 1, 1, 0};
    for (int i = 0; i < count; ++i) {
        const Placed p = Place(*this, i);
        const float speedNow = glm::length(p.velocity);
        const Vec3 along = speedNow > 1e-6f ? p.velocity / speedNow : Vec3(0, -1, 0);
        // Across the streak and the line of sight, so the quad shows its face to the eye.
        Vec3 across = glm::cross(along, centre + p.low - eye);
        const float l = glm::length(across);
        across = l > 1e-6f ? across * (halfWidth / l) : Vec3(halfWidth, 0, 0);
        const Vec3 high = p.low - along * length;
        const auto v = std::uint32_t(m.positions.size());
        m.positions.insert(m.positions.end(), {p.low - across, p.low + across, high + across, high - across});
        m.colours.insert(m.colours.end(), {lower, lower, upper, upper});
        m.indices.insert(m.indices.end(), {v, v + 1, v + 2, v, v + 2, v + 3});
    }
    return m;
}
