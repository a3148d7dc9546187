/*
 * Turns one square of the generated world into text: its scene document, the description its
 * navigation mesh is baked from, and its cut of the ground. It only reads the world generator's
 * plants, clearings, layout, roads and ground, so these must be complete before a piece is
 * written. Inside decides what belongs to the piece: with no margin for the scene, so that an
 * object lands in one piece, and with a margin for navigation, so that neighbouring bakes see the
 * same geometry along their border. The JSON is joined by hand, and the order of sections and
 * their commas have to stay in step.
 */
#include "tools/worldgen/PieceWriter.h"

#include "engine/data/TerrainData.h"
#include "tools/worldgen/FarWriter.h"
#include "tools/worldgen/WorldGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace {

constexpr float kNavRoadLift = 0.05f;  // the road surface the baker sees, within a step of the ground

}  // namespace

std::string PieceWriter::Vec(Vec3 v, int decimals)
{
    return "[" + Number(v.x, decimals) + ", " + Number(v.y, decimals) + ", " + Number(v.z, decimals) + "]";
}

// Prints with a fixed number of decimals, then trims: 2.50 becomes "2.5" and 3.00 becomes first
// "3." and then "3".
std::string PieceWriter::Number(double v, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    std::string s = text;
    // Zeros may go only after a decimal point; with 0 decimals 300 prints as "300", and trimming
    // that would leave "3".
    if (s.find('.') != std::string::npos) {
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
    }
    // A small negative such as -0.004 at two decimals prints as "-0.00" and is trimmed to "-0"
    // above.
    if (s == "-0") s = "0";
    return s;
}

// The low edges count as inside and the high ones as outside, so with margin 0 a point on a shared
// border belongs to one piece, not to two or none. A positive margin makes neighbouring squares
// overlap on purpose.
bool PieceWriter::Inside(float x, float z, float margin) const
{
    const float x0 = float(px) * WorldGenerator::kPieceSize, z0 = float(pz) * WorldGenerator::kPieceSize;
    const float size = WorldGenerator::kPieceSize;
    return x >= x0 - margin && x < x0 + size + margin && z >= z0 - margin && z < z0 + size + margin;
}

// The square is cut from the one ground all pieces share. Success and the error text are those of
// Save.
bool PieceWriter::WriteTerrain(const std::string& path, std::string& error) const
{
    return world.ground
        .Cut(float(px) * WorldGenerator::kPieceSize, float(pz) * WorldGenerator::kPieceSize, WorldGenerator::kPieceSize)
        .Save(path, error);
}

// Where people come (the save points and the houses) the timid creatures bolt: a trigger volume
// over each one's clearing, standing on its flat ground.
std::string PieceWriter::ScareZones() const
{
    std::string out;
    // Relies on the order of the clearings: those of the save points and houses come first, one
    // each. A clearing inserted ahead of them would get a zone and push the last real one out of
    // the count.
    const size_t people = world.layout.savePoints.size() + world.layout.houses.size();
    for (size_t i = 0; i < people && i < world.clearings.size(); ++i) {
        const Clearing& c = world.clearings[i];
        if (!Inside(c.centre.x, c.centre.y, 0)) continue;
        // The box is as wide as the clearing's flat part: a radius of 20 gives 40 by 40. It is 8
        // high with its middle 3 above the flat ground, so it reaches from 1 below to 7 above.
        const float across = c.radius * 2;
        out += "{\"name\": \"ScareZone\", \"parent\": \"@piece\", \"position\": " +
               Vec(Vec3(c.centre.x, c.height, c.centre.y)) +
               ", \"components\": [{\"type\": \"BoxCollider\", \"fields\": {\"isTrigger\": true, \"center\": [0, "
               "3, 0], \"size\": [" +
               Number(across, 1) + ", 8, " + Number(across, 1) + "]}}, {\"type\": \"ScareZone\"}]},\n";
    }
    return out;
}

// Each string is a comma-separated run of colliders without brackets, empty where a group has
// none. Centres are in world coordinates, which fits because Scene gives neither the piece nor the
// group objects a position.
std::vector<std::string> PieceWriter::Solids(bool stumps) const
{
    std::vector<std::string> groups(size_t(kSolidGroups * kSolidGroups));
    const float x0 = float(px) * WorldGenerator::kPieceSize, z0 = float(pz) * WorldGenerator::kPieceSize;
    const float cell = WorldGenerator::kPieceSize / float(kSolidGroups);
    const auto& kinds = Vegetation::Kinds();
    for (const Plant& p : world.vegetation.plants) {
        if (!Inside(p.position.x, p.position.z, 0)) continue;
        // With a piece of 80 m a group is 40 m wide: a plant 50 m along x and 10 m along z has gx
        // 1 and gz 0, so group 1. The clamp keeps rounding at the far edge from indexing past the
        // last group.
        const int gx = std::clamp(int((p.position.x - x0) / cell), 0, kSolidGroups - 1);
        const int gz = std::clamp(int((p.position.z - z0) / cell), 0, kSolidGroups - 1);
        std::string& out = groups[size_t(gz * kSolidGroups + gx)];
        const PlantKind& k = kinds[size_t(p.kind)];
        // The two calls, with and without stumps, split the plants between them, so no collider is
        // written twice.
        if ((k.stumpHeight > 0) != stumps) continue;
        std::string c;
        if (k.stumpHeight > 0) {
            // A capsule no lower than it is wide, its round top about the stump's cut.
            const float r = k.trunkRadius * p.scale, h = std::max(k.stumpHeight * p.scale, 2 * r);
            // For the plain stump at scale 1, r is 0.32 and the cut 0.55 high, so h becomes 0.64.
            // The centre then lies 0.23 above the plant's position, which puts the capsule's top
            // at 0.55 and its bottom 0.09 under the position.
            c = "{\"type\": \"CapsuleCollider\", \"fields\": {\"center\": " +
                Vec(p.position + Vec3(0, k.stumpHeight * p.scale - h * 0.5f, 0)) + ", \"radius\": " + Number(r, 2) +
                ", \"height\": " + Number(h, 2) + "}}";
        } else if (k.tree) {
            // The radius follows the plant's scale but the height does not: every tree has the
            // same trunk height, standing on the plant's position. NavInput uses the same measures
            // and should change along with this.
            const Vec3 centre = p.position + Vec3(0, Vegetation::kTrunkHeight * 0.5f, 0);
            c = "{\"type\": \"CapsuleCollider\", \"fields\": {\"center\": " + Vec(centre) +
                ", \"radius\": " + Number(k.trunkRadius * p.scale, 2) +
                ", \"height\": " + Number(Vegetation::kTrunkHeight, 1) + "}}";
        } else if (k.solidRadius > 0) {
            c = "{\"type\": \"SphereCollider\", \"fields\": {\"center\": " + Vec(p.position) +
                ", \"radius\": " + Number(k.solidRadius * p.scale, 2) + "}}";
        } else {
            // Bushes and small stones have no solid size, so they get no collider.
            continue;
        }
        out += (out.empty() ? "\n   " : ",\n   ") + c;
    }
    return groups;
}

std::string PieceWriter::Crates() const
{
    std::string out;
    for (const LayoutSpot& c : world.layout.crates) {
        if (!Inside(c.position.x, c.position.z, 0)) continue;
        // The components are pasted in as they stand, so crateComponents has to be a complete JSON
        // array.
        out += "{\"name\": \"Crate\", \"parent\": \"@piece\", \"position\": " + Vec(c.position) +
               ", \"rotation\": [0, " + Number(c.yaw, 1) + ", 0], \"components\": " + world.crateComponents + "},\n";
    }
    return out;
}

// Every section before Navigation ends its objects with a comma, and Navigation closes the list
// without one. New objects therefore go above it.
std::string PieceWriter::Scene() const
{
    const std::string name = WorldGenerator::PieceName(px, pz);
    std::string s = "{\"comment\": \"Generated by worldgen from seed " + std::to_string(seed) +
                    "; edit the generator, not this file.\",\n\"objects\": [\n";
    s += "{\"id\": \"piece\", \"name\": \"" + name + "\"},\n";
    // The full-detail ground takes over from the far layer's coarse ground of this square once it is
    // drawn: the block's coarse ground leaves the square out, or the square's own is switched off.
    const FarWriter far(world, seed);
    // With 80 m pieces, piece (5, 2) in a whole block names "Far block 4 2" and the area [400,
    // 160, 480, 240], low corner first. The names must match those FarWriter gives.
    const float size = WorldGenerator::kPieceSize;
    const std::string cover =
        far.InBlock(px, pz)
            ? "\"covers\": \"" + FarWriter::BlockName(FarWriter::BlockCorner(px), FarWriter::BlockCorner(pz)) +
                  "\", \"area\": [" + Number(float(px) * size, 0) + ", " + Number(float(pz) * size, 0) + ", " +
                  Number(float(px + 1) * size, 0) + ", " + Number(float(pz + 1) * size, 0) + "]"
            : "\"covers\": \"" + WorldGenerator::FarGroundName(px, pz) + "\"";
    s += "{\"name\": \"Terrain\", \"parent\": \"@piece\", \"components\": [\n"
         "  {\"type\": \"TerrainRenderer\", \"fields\": {\"terrainData\": \"" +
         name + "\", " + kGroundLook +
         "}},\n"
         "  {\"type\": \"TerrainCollider\", \"fields\": {\"terrainData\": \"" +
         name +
         "\"}},\n"
         "  {\"type\": \"GroundCover\", \"fields\": {" +
         cover + "}}]},\n";
    s += ScareZones();
    s += Crates();
    // The colliders in a few groups, so that making and waking a piece is done a group at a time;
    // the stumps' apart from the trunks', under a parent of their own.
    for (const bool stumps : {false, true}) {
        const std::vector<std::string> solids = Solids(stumps);
        // Inside this loop `name` hides the piece's own name, which Navigation needs again further
        // down.
        const std::string id = stumps ? "stumps" : "trunks", name = stumps ? "Stumps" : "Trunks";
        bool any = false;
        for (std::size_t g = 0; g < solids.size(); ++g) {
            if (solids[g].empty()) continue;
            // The parent is written just before its first filled group, so a piece without stumps
            // gets no empty "Stumps" object.
            if (!any) s += "{\"id\": \"" + id + "\", \"name\": \"" + name + "\", \"parent\": \"@piece\"},\n";
            any = true;
            // Undoes the row-major index of Solids: group 3 is column 1, row 1.
            s += "{\"name\": \"" + name + " " + std::to_string(g % kSolidGroups) + " " +
                 std::to_string(g / kSolidGroups) + "\", \"parent\": \"@" + id + "\", \"components\": [" + solids[g] +
                 "]},\n";
        }
    }
    // One mushroom spot in the middle of every piece, filling the piece's own square: it comes and
    // goes with the piece, and so do its mushrooms.
    s += "{\"name\": \"MushroomSpot\", \"parent\": \"@piece\", \"position\": " + Vec(world.PieceMiddle(px, pz)) +
         ", \"components\": [{\"type\": \"MushroomSpawner\", \"fields\": {\"halfSide\": " +
         Number(WorldGenerator::kPieceSize * 0.5, 1) + "}}]},\n";
    s += "{\"name\": \"Navigation\", \"parent\": \"@piece\", \"components\": [{\"type\": \"NavMeshData\", \"fields\": "
         "{\"file\": \"nav/" +
         name + ".nav\"}}]}\n";
    s += "]}\n";
    return s;
}

std::string PieceWriter::NavInput() const
{
    const WorldHeights& g = world.ground;
    const float x0 = float(px) * WorldGenerator::kPieceSize, z0 = float(pz) * WorldGenerator::kPieceSize;
    const int margin = int(std::lround(kNavMargin / WorldHeights::kCell));
    // One sample more than there are cells closes the far edge, and the margin is added on both
    // sides. With 2 m cells and an 80 m piece that is 40 + 1 + 2 * 2 = 45 samples a side. Rounding
    // guards against a division that lands just under a whole number.
    const int n = int(std::lround(WorldGenerator::kPieceSize / WorldHeights::kCell)) + 1 + 2 * margin;
    const int i0 = g.Index(x0) - margin, k0 = g.Index(z0) - margin;
    // Four tiles of 40 m to a piece: the world's navigation grid, which every piece shares.
    std::string s = "{\"settings\": {\"tileCells\": " + std::to_string(kNavTileCells) + "},\n\"bounds\": [" +
                    Number(x0, 2) + ", " + Number(z0, 2) + ", " + Number(x0 + WorldGenerator::kPieceSize, 2) + ", " +
                    Number(z0 + WorldGenerator::kPieceSize, 2) + "],\n";
    // The origin is the place of the first sample, margin included, not the piece's corner. Its y
    // is 0 because the heights below are written as they are.
    s += "\"heightfield\": {\"origin\": " + Vec(Vec3(g.Coord(i0), 0, g.Coord(k0))) +
         ", \"cellSize\": " + Number(WorldHeights::kCell, 2) + ", \"rows\": " + std::to_string(n) +
         ", \"cols\": " + std::to_string(n) + ", \"area\": 0,\n \"heights\": [";
    for (int r = 0; r < n; ++r) {
        // Rows run along z and columns along x, matching the row and column counts above.
        for (int c = 0; c < n; ++c) s += (r || c ? "," : "") + Number(g.At(i0 + c, k0 + r), 3);
        s += "\n";
    }
    s += "]},\n";

    // The roads as a strip of road area a little above the carved ground, which outranks the ground under it.
    std::vector<float> verts;
    std::vector<int> tris;
    for (const auto& road : world.roads.roads) {
        const int count = int(road.size());
        int previous = -1;
        for (int i = 0; i < count; ++i) {
            const Vec3 p = road[size_t(i)];
            // Points are kept further out than the heightfield's margin, so the strip does not
            // stop short of its edge. Resetting `previous` cuts the strip, or a road that leaves
            // and comes back would be joined by a long false quad.
            if (!Inside(p.x, p.z, kNavMargin + 6)) {
                previous = -1;
                continue;
            }
            // The heading runs from the point before to the point after, which turns the edges
            // evenly through a bend; at a road's ends the clamped index leaves a single segment.
            const Vec3 ahead = road[size_t(std::min(i + 1, count - 1))] - road[size_t(std::max(i - 1, 0))];
            Vec2 side(-ahead.z, ahead.x);
            // Coinciding points have no heading, and normalising a zero vector would put NaN into
            // the vertices.
            side = glm::length(side) > 0 ? glm::normalize(side) * RoadNetwork::kHalfWidth : Vec2(0);
            const int base = int(verts.size() / 3);
            for (float sgn : {-1.f, 1.f}) {
                verts.push_back(p.x + sgn * side.x);
                verts.push_back(p.y + kNavRoadLift);
                verts.push_back(p.z + sgn * side.y);
            }
            if (previous >= 0) {
                // Each point adds two vertices, base and base + 1, one for each side. Both
                // triangles are wound so that their normals point up; swapping two indices would
                // turn the road's surface face down.
                tris.insert(tris.end(), {previous, previous + 1, base + 1});
                tris.insert(tris.end(), {previous, base + 1, base});
            }
            previous = base;
        }
    }
    // Tests the triangles, not the vertices: a lone point inside leaves vertices but no surface.
    if (!tris.empty()) {
        s += "\"meshes\": [{\"area\": 1, \"vertices\": [";
        for (std::size_t i = 0; i < verts.size(); ++i) s += (i ? "," : "") + Number(verts[i], 2);
        s += "],\n \"indices\": [";
        for (std::size_t i = 0; i < tris.size(); ++i) s += (i ? "," : "") + std::to_string(tris[i]);
        s += "]}],\n";
    }

    s += "\"obstacles\": [";
    bool first = true;
    auto add = [&](const std::string& o) {
        s += (first ? "\n " : ",\n ") + o;
        first = false;
    };
    const auto& kinds = Vegetation::Kinds();
    for (const Plant& p : world.vegetation.plants) {
        // The test is on the plant's centre, so the extra metre lets in those just outside whose
        // width reaches in.
        if (!Inside(p.position.x, p.position.z, kNavMargin + 1)) continue;
        const PlantKind& k = kinds[size_t(p.kind)];
        if (k.stumpHeight > 0) {
            // Cylinders need no rounding allowance, so this takes the stump's true height, unlike
            // the capsule in Solids.
            add("{\"type\": \"cylinder\", \"center\": " + Vec(p.position + Vec3(0, k.stumpHeight * p.scale * 0.5f, 0)) +
                ", \"radius\": " + Number(k.trunkRadius * p.scale, 2) +
                ", \"height\": " + Number(k.stumpHeight * p.scale, 2) + "}");
        } else if (k.tree) {
            add("{\"type\": \"cylinder\", \"center\": " +
                Vec(p.position + Vec3(0, Vegetation::kTrunkHeight * 0.5f, 0)) + ", \"radius\": " +
                Number(k.trunkRadius * p.scale, 2) + ", \"height\": " + Number(Vegetation::kTrunkHeight, 1) + "}");
        } else if (k.solidRadius > 0) {
            // As tall as it is wide, so it spans the same height as the boulder's sphere collider.
            const float r = k.solidRadius * p.scale;
            add("{\"type\": \"cylinder\", \"center\": " + Vec(p.position) + ", \"radius\": " + Number(r, 2) +
                ", \"height\": " + Number(2 * r, 2) + "}");
        }
    }
    for (const WorldBox& b : world.houseWalls) {
        // A wall is tested by its centre alone, so the margin is generous enough for a long one
        // centred outside to count.
        if (!Inside(b.center.x, b.center.z, kNavMargin + 12)) continue;
        add("{\"type\": \"box\", \"center\": " + Vec(b.center) + ", \"size\": " + Vec(b.size) +
            ", \"yaw\": " + Number(b.yaw, 2) + "}");
    }
    // The obstacle list is written even when empty, and this ends the document.
    s += "]}\n";
    return s;
}
