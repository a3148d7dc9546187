#pragma once
// Navigation area ids and masks: a polygon of area a has flag bit 1 << a; a mask selects areas by bit.

#include <cstdint>

enum NavArea : uint8_t {
    NavAreaGround = 0,  // ordinary walkable ground
    NavAreaRoad = 1,    // paths and roads through the forest
    NavAreaCount = 16,  // ids 0..15 fit in a polygon's 16 flag bits
};

constexpr uint32_t NavAllAreas = ~0u;                           // every area, like a mask of -1
constexpr uint32_t NavAreaBit(int area) { return 1u << area; }  // the mask holding one area
