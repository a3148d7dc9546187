#pragma once
// One entry of the UI draw list: a rectangle in screen pixels (top-left origin, y down), drawn
// solid, from a named texture or from RGBA8 pixels, tinted, turned about a pivot and cut to a clip
// rectangle (a turned quad is only dropped when wholly outside it).

#include "engine/core/Math.h"

#include <cstdint>
#include <string_view>

// An axis-aligned rectangle: x, y of the top-left corner, width and height.
struct UiRect {
    float x = 0, y = 0, w = 0, h = 0;

    bool Contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
    UiRect Intersect(const UiRect& o) const;  // empty (w, h = 0) when apart
    bool operator==(const UiRect&) const = default;
};

enum class UiQuadKind : std::uint8_t { Solid, Texture, Text };

// Pointers in a quad stay valid until game code runs again: consume the list in the same frame.
struct UiQuad {
    UiQuadKind kind = UiQuadKind::Solid;
    UiRect rect;                           // screen pixels
    UiRect uv{0, 0, 1, 1};                 // (0, 0) the top-left of the picture
    std::string_view textureKey;           // Texture: a picture the renderer knows by name, or empty
    const std::uint8_t* pixels = nullptr;  // Texture or Text: straight RGBA8 rows from the top, or null
    int pixelWidth = 0, pixelHeight = 0;
    std::uint64_t pixelsId = 0;  // unique per distinct picture; never reused
    Color color;                 // tint; alpha already multiplied by the groups above
    UiRect clip;                 // screen pixels; nothing outside it shows
    float rotation = 0;          // radians, clockwise on the screen, about pivot
    Vec2 pivot{0};               // screen pixels
};
