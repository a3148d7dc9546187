/*
 * Holds the table of plant kinds and scatters plants of those kinds over the whole world. Trees,
 * bushes, stones and stumps are placed in that order, each pass walking its own grid with its own
 * random stream and putting at most one plant in a cell. The ground, roads, clearings and layout
 * must be final beforehand, since they decide where a plant may stand and how high. Stumps come
 * last because they keep clear of the plants already placed. The order of random draws is part of
 * the result: one draw more or less changes the rest of that pass.
 */
#include "tools/worldgen/Vegetation.h"

#include "tools/worldgen/Noise.h"
#include "tools/worldgen/RoadNetwork.h"
#include "tools/worldgen/SeedRandom.h"
#include "tools/worldgen/WorldHeights.h"
#include "tools/worldgen/WorldLayout.h"

#include <cmath>
#include <map>

namespace {

// These values index the table in Kinds(), so both must keep the same order; a new kind goes at
// the same place in each.
enum Kind { Spruce, YoungSpruce, Birch, Oak, Bush, Stone, Boulder, Pine, Stump, MossyStump };

constexpr float kTreeCell = 6.5f;  // one tree at most in each cell of this size
constexpr float kBushCell = 9;
constexpr float kStoneCell = 20;
constexpr float kStumpCell = 13;
// Measured from the house's position, not from its walls.
constexpr float kHouseClearance = 11;

// Shared by every kind: far enough from roads, clearings and houses, and on ground it can grow on.
bool Free(Vec2 p, float roadClearance, float clearingClearance, const WorldHeights& ground, const RoadNetwork& roads,
          const std::vector<Clearing>& clearings, const WorldLayout& layout)
{
    // Leaves a bare strip of 3 m along the world's borders.
    const float edge = 3;
    if (p.x < edge || p.y < edge || p.x > ground.WorldSize() - edge || p.y > ground.WorldSize() - edge) return false;
    float d, surface;
    // The clearance counts from the road's edge: a bush asking for 1.5 is kept 4 m from the
    // centreline. Only whether a road is found matters here; the distance and surface are not
    // used.
    if (roads.Nearest(p, RoadNetwork::kHalfWidth + roadClearance, d, surface)) return false;
    // A negative clearance lets a plant into the clearing: bushes pass -6, so with a radius of 20
    // they may grow up to 14 m from the centre.
    for (const Clearing& c : clearings)
        if (glm::length(p - c.centre) < c.radius + clearingClearance) return false;
    for (const LayoutSpot& h : layout.houses)
        if (glm::length(p - Vec2(h.position.x, h.position.z)) < kHouseClearance) return false;
    // Keeps crates from being grown over; like the house distance, this is the same for every
    // kind.
    for (const LayoutSpot& c : layout.crates)
        if (glm::length(p - Vec2(c.position.x, c.position.z)) < 2.5f) return false;
    return true;
}

}  // namespace

// Built on the first call and kept for the whole run, so the reference stays valid. The mesh
// strings are pasted into scene data as they stand and must be valid JSON; where one is split over
// several literals, the pieces are joined without a separator, so the commas between parts have to
// be inside them. The tree flag, solid radius and stump height select the collider in PieceWriter.
const std::vector<PlantKind>& Vegetation::Kinds()
{
    static const std::vector<PlantKind> kinds = {
        {"spruce", R"({"kind": "conifer", "height": 11, "radius": 2.6, "tiers": 3, "segments": 7})", true, 0.32f, 0,
         true},
        {"young spruce",
         R"({"kind": "conifer", "height": 6.5, "radius": 1.9, "tiers": 2, "segments": 6, "foliage": [0.18, 0.45, 0.24], "foliageTip": [0.3, 0.58, 0.3]})",
         true, 0.25f, 0, true},
        {"birch",
         R"({"kind": "broadleaf", "height": 9, "radius": 2.3, "seed": 3, "trunk": [0.86, 0.84, 0.78], "foliage": [0.36, 0.56, 0.2], "foliageTip": [0.55, 0.7, 0.3]})",
         true, 0.3f, 0, true},
        {"oak",
         R"({"kind": "broadleaf", "height": 8.5, "radius": 3.1, "seed": 7, "trunk": [0.36, 0.26, 0.18], "foliage": [0.2, 0.4, 0.15], "foliageTip": [0.33, 0.52, 0.2]})",
         true, 0.42f, 0, true},
        {"bush",
         R"({"kind": "group", "parts": [{"kind": "sphere", "radius": 0.9, "segments": 7, "rings": 5, "colour": [0.2, 0.42, 0.18], "position": [0, 0.45, 0], "scale": [1, 0.7, 1]}, {"kind": "sphere", "radius": 0.6, "segments": 6, "rings": 4, "colour": [0.26, 0.5, 0.2], "position": [0.55, 0.35, 0.3]}]})",
         false, 0, 0, false},
        {"stone", R"({"kind": "rock", "radius": 0.55, "seed": 2})", false, 0, 0, false, 0.06f},
        {"boulder", R"({"kind": "rock", "radius": 1.5, "seed": 5, "colour": [0.46, 0.45, 0.43]})", false, 0, 1.25f,
         true, 0.06f},
        {"pine",
         R"({"kind": "conifer", "height": 13, "radius": 2.0, "tiers": 2, "segments": 6, "trunk": [0.55, 0.33, 0.2], "foliage": [0.2, 0.34, 0.16], "foliageTip": [0.27, 0.42, 0.19]})",
         true, 0.3f, 0, true},
        // A felled tree's stump: bark sides flaring into four roots, a pale cut top with darker heartwood.
        {"stump",
         R"({"kind": "group", "parts": [{"kind": "lathe", "profile": [[0.5, -0.12], [0.46, -0.02], [0.38, 0.06], [0.32, 0.16], [0.31, 0.4], [0.3, 0.55]], "segments": 7, "smooth": false, "colour": [0.34, 0.26, 0.19]}, {"kind": "lathe", "profile": [[0.3, 0.55], [0.24, 0.56], [0.11, 0.568], [0, 0.572]], "segments": 7, "smooth": false, "colour": [0.82, 0.68, 0.47]}, {"kind": "lathe", "profile": [[0.2, 0.5615], [0.14, 0.566], [0.1, 0.5685]], "segments": 7, "smooth": false, "colour": [0.68, 0.5, 0.32]}, )"
         R"({"kind": "sphere", "radius": 1, "segments": 5, "rings": 3, "colour": [0.31, 0.24, 0.17], "position": [0.059, 0.03, 0.335], "rotation": [8, 10, 0], "scale": [0.12, 0.1, 0.3]}, {"kind": "sphere", "radius": 1, "segments": 5, "rings": 3, "colour": [0.31, 0.24, 0.17], "position": [0.337, 0.03, -0.047], "rotation": [8, 98, 0], "scale": [0.12, 0.1, 0.26]}, {"kind": "sphere", "radius": 1, "segments": 5, "rings": 3, "colour": [0.31, 0.24, 0.17], "position": [-0.036, 0.03, -0.338], "rotation": [8, 186, 0], "scale": [0.12, 0.1, 0.29]}, {"kind": "sphere", "radius": 1, "segments": 5, "rings": 3, "colour": [0.31, 0.24, 0.17], "position": [-0.331, 0.03, 0.076], "rotation": [8, 283, 0], "scale": [0.12, 0.1, 0.25]}]})",
         false, 0.32f, 0, true, 0.1f, 0.55f},
        // An old stump, lower and wider, its weathered top half under a cushion of moss that runs
        // down one side.
        {"mossy stump",
         R"({"kind": "group", "parts": [{"kind": "lathe", "profile": [[0.56, -0.12], [0.5, -0.02], [0.42, 0.06], [0.38, 0.14], [0.37, 0.3], [0.35, 0.36]], "segments": 8, "smooth": false, "colour": [0.3, 0.25, 0.19]}, {"kind": "lathe", "profile": [[0.35, 0.36], [0.22, 0.368], [0, 0.374]], "segments": 8, "smooth": false, "colour": [0.66, 0.57, 0.43]}, )"
         R"({"kind": "sphere", "radius": 1, "segments": 7, "rings": 4, "colour": [0.25, 0.41, 0.13], "position": [0.08, 0.37, 0.04], "scale": [0.27, 0.07, 0.24]}, {"kind": "sphere", "radius": 1, "segments": 6, "rings": 4, "colour": [0.22, 0.37, 0.12], "position": [0.33, 0.22, 0.06], "scale": [0.09, 0.17, 0.15]}, )"
         R"({"kind": "sphere", "radius": 1, "segments": 5, "rings": 3, "colour": [0.28, 0.23, 0.17], "position": [0.15, 0.03, 0.371], "rotation": [8, 22, 0], "scale": [0.12, 0.1, 0.3]}, {"kind": "sphere", "radius": 1, "segments": 5, "rings": 3, "colour": [0.28, 0.23, 0.17], "position": [0.241, 0.03, -0.319], "rotation": [8, 143, 0], "scale": [0.12, 0.1, 0.27]}, {"kind": "sphere", "radius": 1, "segments": 5, "rings": 3, "colour": [0.28, 0.23, 0.17], "position": [-0.398, 0.03, -0.035], "rotation": [8, 265, 0], "scale": [0.12, 0.1, 0.31]}]})",
         false, 0.38f, 0, true, 0.1f, 0.36f},
    };
    return kinds;
}

// Replaces any earlier plants. Heights are read from the ground once, so changing the ground
// afterwards would leave plants floating or buried.
void Vegetation::Grow(uint64_t seed, const WorldHeights& ground, const RoadNetwork& roads,
                      const std::vector<Clearing>& clearings, const WorldLayout& layout)
{
    plants.clear();
    // Different offsets to the seed keep thick forest from going hand in hand with one species.
    const Noise density(seed + 303), species(seed + 404);
    const float size = ground.WorldSize();
    // Takes two draws from the caller's stream, scale before yaw. The sink grows with the plant so
    // that a large one does not show its underside on a slope: a boulder at scale 1.2 goes down
    // 0.35 * 1.2 = 0.42 m.
    auto place = [&](int kind, Vec2 p, SeedRandom& r, float minScale, float maxScale, float sink) {
        Plant plant;
        plant.kind = kind;
        plant.scale = float(r.Range(minScale, maxScale));
        plant.yaw = float(r.Range(0, 360));
        plant.position = Vec3(p.x, ground.HeightAt(p.x, p.y) - sink * plant.scale, p.y);
        plants.push_back(plant);
    };

    // Thinner along the roads and round the clearings, thickest deep in the forest.
    auto forestAt = [&](Vec2 p) {
        // Looking no further than 40 m loses nothing, because the bonus for distance below is
        // already full at 38 m.
        float roadDistance = 40, surface;
        roads.Nearest(p, 40, roadDistance, surface);
        float clearingDistance = 40;
        for (const Clearing& c : clearings)
            clearingDistance = std::min(clearingDistance, glm::length(p - c.centre) - c.radius);
        // Whichever opening is nearer counts. Inside a clearing the distance is negative, which
        // the clamp below turns into no bonus.
        const double open = std::min(roadDistance, clearingDistance);
        // Gives the chance that a cell gets a tree. Where the noise is 0 it is 0.56 up to 8 m from
        // an opening, 0.66 at 23 m and 0.76 from 38 m on. The outer clamp keeps a few trees in the
        // thinnest parts and some gaps in the thickest.
        return std::clamp(0.56 + 0.55 * density.Fractal(p.x / 190.0, p.y / 190.0, 3) +
                              0.2 * std::clamp((open - 8.0) / 30.0, 0.0, 1.0),
                          0.08, 0.95);
    };

    SeedRandom trees(seed, 11);
    // Rounds down, so a part cell left over at the far edges stays without trees.
    const int treeCells = int(size / kTreeCell);
    for (int cz = 0; cz < treeCells; ++cz)
        for (int cx = 0; cx < treeCells; ++cx) {
            // z drawn before x, in statements of their own (see WorldGenerator::Generate).
            const float fz = float(trees.Range(0.1, 0.9));
            const float fx = float(trees.Range(0.1, 0.9));
            // Keeping to the middle 0.1 to 0.9 of each cell holds trees in neighbouring cells at
            // least 0.2 * 6.5 = 1.3 m apart.
            const Vec2 p((float(cx) + fx) * kTreeCell, (float(cz) + fz) * kTreeCell);
            const double chance = trees.Unit();
            // A cell refused here or below has used three draws, a planted one seven. Moving a
            // road or clearing can therefore change the trees in all later cells too, not just
            // those beside it.
            if (chance >= forestAt(p) || ground.SlopeDegrees(p.x, p.y) > 34) continue;
            if (!Free(p, kTreeRoadClearance, kTreeClearingClearance, ground, roads, clearings, layout)) continue;
            // Spruce on the heights and in dark patches, birch and oak lower down and at the forest's edges.
            const double conifer =
                0.5 + 0.6 * species.Fractal(p.x / 320.0, p.y / 320.0, 2) + (ground.HeightAt(p.x, p.y) - 30) * 0.012;
            // The conifer share is not clamped: above 1 all trees are conifers, below 0 none are.
            // With the noise at 0 it is 0.5 at a height of 30 and 0.8 at 55.
            const double pick = trees.Unit();
            int kind;
            if (pick < conifer) {
                const double which = trees.Unit();
                // Of the conifers 45% are spruce, 25% young spruce and 30% pine.
                kind = which < 0.45 ? Spruce : which < 0.7 ? YoungSpruce : Pine;
            } else kind = trees.Unit() < 0.6 ? Birch : Oak;
            place(kind, p, trees, 0.7f, 1.35f, 0.1f);
        }

    SeedRandom bushes(seed, 12);
    const int bushCells = int(size / kBushCell);
    for (int cz = 0; cz < bushCells; ++cz)
        for (int cx = 0; cx < bushCells; ++cx) {
            const float fz = float(bushes.Unit());
            const float fx = float(bushes.Unit());
            // Unlike trees, bushes may stand anywhere in their cell, so two from neighbouring
            // cells can grow into one another.
            const Vec2 p((float(cx) + fx) * kBushCell, (float(cz) + fz) * kBushCell);
            // The draw stands on the left of the test so that it is made for each cell, whatever
            // Free answers.
            if (bushes.Unit() > 0.45 || !Free(p, 1.5f, -6, ground, roads, clearings, layout)) continue;
            place(Bush, p, bushes, 0.7f, 1.4f, 0.05f);
        }

    SeedRandom stones(seed, 13);
    const int stoneCells = int(size / kStoneCell);
    for (int cz = 0; cz < stoneCells; ++cz)
        for (int cx = 0; cx < stoneCells; ++cx) {
            const float fz = float(stones.Unit());
            const float fx = float(stones.Unit());
            const Vec2 p((float(cx) + fx) * kStoneCell, (float(cz) + fz) * kStoneCell);
            const double roll = stones.Unit();
            if (roll > 0.6) continue;
            // One roll decides both whether and what: below 0.12 a boulder, up to 0.6 a stone,
            // above that nothing. On slopes over 26 degrees every roll that got this far becomes a
            // boulder, so their chance rises from 12% to 60%.
            const bool big = roll < 0.12 || ground.SlopeDegrees(p.x, p.y) > 26;
            // Boulders are solid and stay well off roads and outside clearings; small stones can
            // be walked through and may lie up to 4 m inside a clearing.
            if (!Free(p, big ? 3.0f : 1.0f, big ? 1.0f : -4.0f, ground, roads, clearings, layout)) continue;
            if (big) place(Boulder, p, stones, 0.7f, 1.3f, 0.35f);
            else place(Stone, p, stones, 0.6f, 1.5f, 0.2f);
        }

    // Stumps where trees were felled: as thick as the forest round them, so fewer near the roads
    // and clearings, never in a trunk, a bush or a stone.
    std::map<std::pair<int, int>, std::vector<std::size_t>> near;  // plants by cell of kStumpCell
    auto cellOf = [](Vec2 p) {
        return std::pair{int(std::floor(p.x / kStumpCell)), int(std::floor(p.y / kStumpCell))};
    };
    // Must run after the three passes above and before the stumps. It stores indices, not
    // pointers, because placing stumps can make the plant list move in memory.
    for (std::size_t i = 0; i < plants.size(); ++i)
        near[cellOf(Vec2(plants[i].position.x, plants[i].position.z))].push_back(i);
    // Looking at the cell and its eight neighbours is enough while kStumpSpacing plus the largest
    // solid radius, about 1.6 m for a boulder, stays within one cell of 13 m.
    auto crowded = [&](Vec2 p) {
        const auto [cx, cz] = cellOf(p);
        for (int z = cz - 1; z <= cz + 1; ++z)
            for (int x = cx - 1; x <= cx + 1; ++x) {
                const auto it = near.find({x, z});
                if (it == near.end()) continue;
                for (std::size_t i : it->second) {
                    const Plant& o = plants[i];
                    // Is zero for all but boulders, so from trees, bushes and small stones the
                    // plain spacing to the centre applies.
                    const float solid = Kinds()[size_t(o.kind)].solidRadius * o.scale;
                    if (glm::length(Vec2(o.position.x, o.position.z) - p) < kStumpSpacing + solid) return true;
                }
            }
        return false;
    };
    SeedRandom stumps(seed, 14);
    const int stumpCells = int(size / kStumpCell);
    for (int cz = 0; cz < stumpCells; ++cz)
        for (int cx = 0; cx < stumpCells; ++cx) {
            const float fz = float(stumps.Range(0.1, 0.9));
            const float fx = float(stumps.Range(0.1, 0.9));
            // Stumps are not added to the index, so it is this inset that keeps them apart from
            // each other: at least 0.2 * 13 = 2.6 m.
            const Vec2 p((float(cx) + fx) * kStumpCell, (float(cz) + fz) * kStumpCell);
            const double chance = stumps.Unit();
            // Drawn before the tests, so each cell takes the same four draws up to here.
            const bool mossy = stumps.Unit() < 0.45;
            // At most 0.4 * 0.95 = 38% of cells pass the first test. The slope limit is stricter
            // than the 34 degrees for trees.
            if (chance >= 0.4 * forestAt(p) || ground.SlopeDegrees(p.x, p.y) > 30) continue;
            // The search through nearby plants comes last, since it is needed only for spots that
            // passed everything else.
            if (!Free(p, kTreeRoadClearance, kTreeClearingClearance, ground, roads, clearings, layout) || crowded(p))
                continue;
            place(mossy ? MossyStump : Stump, p, stumps, 0.75f, 1.3f, 0.05f);
        }
}
