#pragma once
// What the world scene fixes and the ground must fit: its save points, houses and the pieces it
// places at start. Read from the world scene's document, so the two can never disagree.

#include "engine/core/Math.h"

#include <string>
#include <vector>

// A placed thing of the world scene: where it stands and which way it faces.
struct LayoutSpot {
    int id = 0;  // a save point's savePointId; 0 for the rest
    Vec3 position{0};
    float yaw = 0;  // degrees, 0 along +Z, clockwise seen from above
};

class WorldLayout {
public:
    std::vector<LayoutSpot> savePoints;  // sorted by id
    std::vector<LayoutSpot> houses;
    std::vector<LayoutSpot> crates;
    std::vector<std::string> startPieces;  // piece templates the scene places, in document order

    bool Load(const std::string& path, std::string& error);  // false with the reason
    bool Parse(const std::string& text, const std::string& where, std::string& error);
    const LayoutSpot* SavePoint(int id) const;  // nullptr when absent
};
