#pragma once
// An RGBA8 picture in memory: what a screenshot reads back and what gets written as PNG.

#include "engine/core/Math.h"

#include <cstdint>
#include <string>
#include <vector>

// Rows are stored top first, as in a PNG; PixelAt counts y from the bottom, like screen positions.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    bool Empty() const { return width <= 0 || height <= 0; }
    void Resize(int w, int h, Color fill);                // every pixel set to fill
    void Fill(int x, int y, int w, int h, Color colour);  // a rectangle, bottom-left origin, clipped
    std::uint32_t PixelAt(int x, int y) const;            // 0xRRGGBBAA; 0 outside
    bool WritePng(const std::string& path, std::string* error) const;
    static std::uint8_t ToByte(float v);  // 0..1 to 0..255, rounded and clamped
};
