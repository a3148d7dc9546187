#pragma once
// The baked tiles of one piece of the world, and the .nav file that carries them.

#include <cstdint>
#include <string>
#include <vector>

struct dtMeshHeader;

// One Detour tile: its place on the world's tile grid and its data blob.
struct NavTile {
    int x = 0;
    int y = 0;
    std::vector<uint8_t> data;
};

class NavTileSet {
public:
    float tileSize = 0;  // world units per tile side; must match the NavMesh it joins
    std::vector<NavTile> tiles;

    bool Save(const std::string& path, std::string& error) const;                               // false with a reason
    static bool Load(const std::string& path, NavTileSet& out, std::string& error);             // all or nothing
    static bool Parse(const std::vector<uint8_t>& bytes, NavTileSet& out, std::string& error);  // a file's bytes
    std::vector<uint8_t> Serialize() const;                                                     // the bytes Save writes

    // A whole Detour tile that says it is at x, y, every index inside it in range.
    static bool ValidateTile(const NavTile& tile, std::string& error);

    // The same navigation from two builds of Recast and Detour, one of which fuses multiply-adds
    // (a vertex height then rounds the other way in its last bit, and the detail mesh over a polygon
    // may take another sample point): the same polygons, bounding trees and links byte for byte,
    // their vertices and bounds within tolerance, and the ground the detail meshes give within
    // heightTolerance wherever it is asked. False with the first difference; maxDelta (when given)
    // gets the largest coordinate difference seen.
    static bool SameWithin(const NavTileSet& a, const NavTileSet& b, float tolerance, float heightTolerance,
                           std::string& difference, float* maxDelta = nullptr);

    static constexpr uint32_t version = 1;

private:
    static bool ValidateContents(const dtMeshHeader& h, const std::vector<uint8_t>& data, std::string& error);
};
