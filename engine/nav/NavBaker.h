#pragma once
// Bakes the navigation tiles of one piece of the world from its walkable geometry.

#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavTileSet.h"

#include <string>

// How the forest's walkers are baked. One set of values for the whole world: tiles of different
// pieces only join up when they share the tile grid.
struct NavBakeSettings {
    float cellSize = 0.3125f;  // horizontal voxel size
    float cellHeight = 0.2f;   // vertical voxel size
    int tileCells = 200;       // cells per tile side: tiles of 62.5 m, four to a 250 m piece
    float agentRadius = 0.5f;  // walls and obstacles keep this clearance
    float agentHeight = 2.0f;
    float agentClimb = 0.5f;  // step height
    float maxSlopeDeg = 45.0f;
    int maxPolysPerTile = 4096;  // must not exceed the NavMesh's limit
    int threads = 0;             // tiles baked in parallel; 0 = one per hardware thread

    float TileSize() const { return cellSize * tileCells; }
    // How far past a piece's bounds its geometry must reach for its tiles to join the neighbours'.
    float BorderMargin() const;
};

// A piece's rectangle on the ground plane, in world x and z. Its edges lie on the tile grid.
struct NavRect {
    float minX = 0, minZ = 0, maxX = 0, maxZ = 0;
};

class NavBaker {
public:
    explicit NavBaker(const NavBakeSettings& settings = {}) : settings(settings) {}

    // Every tile inside bounds that has walkable ground; tiles with none are left out.
    bool Bake(const NavGeometry& geometry, NavRect bounds, NavTileSet& out, std::string& error) const;

    static bool CheckSettings(const NavBakeSettings& s, std::string& error);  // values Recast can work with

    NavBakeSettings settings;
};
