#pragma once
// The forest floor's detail, generated from a seed: one square RGBA picture that tiles seamlessly,
// each channel a grey pattern of one ground material (red the grass's blades, green the moss's
// clumps, blue the fallen needles, alpha bare earth and its pebbles), around a mean of one half. The
// ground shader colours each pattern itself and blends them by slope, forest and road.

#include <cstdint>
#include <vector>

struct GroundTexture {
    static constexpr int kSize = 512;  // texels square

    // kSize * kSize * 4 bytes, rows top first; the same seed gives the same bytes.
    static std::vector<std::uint8_t> Generate(std::uint32_t seed);
    static const std::vector<std::uint8_t>& Default();  // the one the renderer uses, made once a run
};
