/*
 * Builds the tiling ground picture from a seed, one float layer per material. Each layer starts as
 * fractal noise from Fractal; strokes, a contrast curve or pebbles are then worked into it, and
 * Normalise brings all four to the same mean and spread before they are packed as bytes.
 * Everything that reads or writes a position wraps at the edges, which is what makes the picture
 * tile.
 */
#include "engine/render/GroundTexture.h"

#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int N = GroundTexture::kSize;

// Keeps the top 24 bits of the hash and divides by 2^24. A float holds every such integer exactly,
// so the result is at least 0 and stays below 1.
float Unit(std::uint32_t x) { return static_cast<float>(HashU32(x) >> 8) / 16777216.0f; }

// Value noise on a lattice of `period` cells across the picture, so it wraps at the edges.
float Lattice(int period, float x, float y, std::uint32_t seed)
{
    // Texels to cells: with period 8, x = 100 gives 1.5625, which is cell 1 and 0.5625 of the way
    // across it.
    const float fx = x * static_cast<float>(period) / N, fy = y * static_cast<float>(period) / N;
    const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
    const float tx = fx - static_cast<float>(ix), ty = fy - static_cast<float>(iy);
    auto at = [&](int i, int k) {
        // % keeps the sign in C++, so the period is added before the second %: with period 8, -1
        // becomes 7 and 8 becomes 0.
        i = ((i % period) + period) % period;
        k = ((k % period) + period) % period;
        return Unit(seed ^ HashU32(static_cast<std::uint32_t>(i * 7919 + k * 104729)));
    };
    // Smoothstep weights have zero slope at the lattice points, so neighbouring cells meet without
    // a crease.
    const float ux = tx * tx * (3 - 2 * tx), uy = ty * ty * (3 - 2 * ty);
    const float a = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * ux;
    const float b = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * ux;
    return a + (b - a) * uy;
}

void Fractal(std::vector<float>& out, int basePeriod, int octaves, std::uint32_t seed)
{
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            float v = 0, w = 0.5f, total = 0;
            // Each octave doubles the period and halves the weight: base 8 with 4 octaves uses 8,
            // 16, 32 and 64, weighted 0.5 to 0.0625. Dividing by their sum, 0.9375, keeps the
            // result in the lattice's range. Whole periods keep every octave tiling.
            for (int o = 0; o < octaves; ++o) {
                v += w * Lattice(basePeriod << o, static_cast<float>(x), static_cast<float>(y), seed + 31u * o);
                total += w;
                w *= 0.5f;
            }
            out[static_cast<std::size_t>(y) * N + x] = v / total;
        }
}

// A straight stroke of `length` texels from (x, y), wrapping round the picture's edges.
void Stroke(std::vector<float>& layer, float x, float y, float angle, float length, float value, float blend)
{
    const float dx = std::cos(angle), dy = std::sin(angle);
    // Steps shorter than a texel leave no gaps, though a texel may be blended more than once.
    for (float t = 0; t < length; t += 0.7f) {
        const int px = ((static_cast<int>(std::floor(x + dx * t)) % N) + N) % N;
        const int py = ((static_cast<int>(std::floor(y + dy * t)) % N) + N) % N;
        float& v = layer[static_cast<std::size_t>(py) * N + px];
        const float fade = 1 - 0.5f * t / length;  // blades and needles thin towards their ends
        v += (value - v) * blend * fade;
    }
}

// Stretched so the pattern spans the channel around a mean of one half.
void Normalise(std::vector<float>& layer)
{
    double mean = 0, spread = 0;
    for (float v : layer) mean += v;
    mean /= static_cast<double>(layer.size());
    for (float v : layer) spread += (v - mean) * (v - mean);
    spread = std::sqrt(spread / static_cast<double>(layer.size()));
    // Aims for a standard deviation of 0.2, so values over 2.5 deviations from the mean are
    // clamped. A flat layer has nothing to stretch; scale 1 avoids dividing by about zero and
    // leaves it at one half.
    const float scale = spread > 1e-6 ? static_cast<float>(0.2 / spread) : 1.0f;
    for (float& v : layer) v = std::clamp(0.5f + (v - static_cast<float>(mean)) * scale, 0.0f, 1.0f);
}

}  // namespace

std::vector<std::uint8_t> GroundTexture::Generate(std::uint32_t seed)
{
    const std::size_t count = static_cast<std::size_t>(N) * N;
    std::vector<float> grass(count), moss(count), needles(count), earth(count);
    std::uint32_t k = HashU32(seed * 0x9e3779b9u + 1);
    // Each call hashes k onward, so adding or removing a call changes everything drawn after it.
    auto next = [&] { return Unit(k = HashU32(k + 0x68bc21ebu)); };

    Fractal(grass, 8, 4, seed + 1);
    for (int i = 0; i < 9000; ++i)  // blades: short, mostly upright strokes seen from above as streaks
        Stroke(grass, next() * N, next() * N, next() * 6.2832f, 5 + 9 * next(), next() < 0.5f ? 0.05f : 1.0f, 0.55f);

    Fractal(moss, 16, 4, seed + 2);
    // The curve pushes middling noise towards 0 or 1 to form clumps, and the 30 percent of plain
    // noise keeps some variation inside them: 0.65 becomes 0.7 + 0.195 = 0.895.
    for (std::size_t i = 0; i < count; ++i) moss[i] = glm::smoothstep(0.35f, 0.65f, moss[i]) * 0.7f + moss[i] * 0.3f;

    Fractal(needles, 8, 3, seed + 3);
    for (int i = 0; i < 7000; ++i)  // fallen needles: thin straight strokes lying every way
        Stroke(needles, next() * N, next() * N, next() * 6.2832f, 8 + 10 * next(), next() < 0.6f ? 0.9f : 0.1f, 0.7f);

    Fractal(earth, 4, 5, seed + 4);
    for (int i = 0; i < 900; ++i) {  // pebbles: small round spots with a light top
        // r stays below 4, so the 11 by 11 texel box below holds the whole pebble.
        const float cx = next() * N, cy = next() * N, r = 1.5f + 2.5f * next();
        for (int y = -5; y <= 5; ++y)
            for (int x = -5; x <= 5; ++x) {
                const float d = std::sqrt(static_cast<float>(x * x + y * y));
                if (d > r) continue;
                const int px = ((static_cast<int>(cx) + x) % N + N) % N, py = ((static_cast<int>(cy) + y) % N + N) % N;
                // Replaces the noise: 0.9 at the centre, falling to 0.55 at the rim, and 0.2
                // darker in the rows below the centre.
                earth[static_cast<std::size_t>(py) * N + px] = 0.55f + 0.35f * (1 - d / r) - 0.2f * (y > 0);
            }
    }

    std::vector<std::uint8_t> rgba(count * 4);
    // Must follow all drawing. It also clamps to 0..1, so the rounded products below fit a byte.
    for (std::vector<float>* layer : {&grass, &moss, &needles, &earth}) Normalise(*layer);
    for (std::size_t i = 0; i < count; ++i) {
        rgba[i * 4 + 0] = static_cast<std::uint8_t>(std::lround(grass[i] * 255));
        rgba[i * 4 + 1] = static_cast<std::uint8_t>(std::lround(moss[i] * 255));
        rgba[i * 4 + 2] = static_cast<std::uint8_t>(std::lround(needles[i] * 255));
        rgba[i * 4 + 3] = static_cast<std::uint8_t>(std::lround(earth[i] * 255));
    }
    return rgba;
}

const std::vector<std::uint8_t>& GroundTexture::Default()
{
    static const std::vector<std::uint8_t> pixels = Generate(1);
    return pixels;
}
