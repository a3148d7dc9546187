#pragma once
// Reads a piece's bake description (bounds, heightfield, meshes, obstacles, settings) from JSON.

#include "engine/nav/NavBaker.h"

#include <string>

struct NavBakeInput {
    NavRect bounds;
    NavGeometry geometry;
    NavBakeSettings settings;

    bool Parse(const std::string& text, std::string& error);  // false with the first thing wrong
};
