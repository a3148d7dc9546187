// The generated world: repeatable from its seed, seamless between pieces, trees kept off roads,
// save points on roads in clearings, and one clear refusal for bad input.

#include "WorldFixture.h"

#include "engine/data/TerrainData.h"
#include "engine/render/MeshAsset.h"
#include "tools/worldgen/PieceWriter.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A fresh folder under the system's temporary one, removed afterwards.
struct TempDir {
    // The process id keeps test processes running side by side apart, and the counter keeps
    // folders made within one process apart.
    TempDir()
    {
        static int n = 0;
        path = fs::temp_directory_path() / ("mf-worldgen-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
        fs::create_directories(path);
    }
    // The error code overload reports a failed removal instead of throwing, since an exception
    // leaving a destructor would end the test process.
    ~TempDir()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

// One instance from the far layer's JSON, in world coordinates, so x and z compare directly with
// roads, save points and houses.
struct Placed {
    Vec3 position;
    std::string meshKind;
};

// Every forest instance of the built far layer (roads left out), with the kind of mesh it draws.
const std::vector<Placed>& Forest()
{
    // Built on first use and kept for the whole process, so the tests that share it parse the five
    // large files once.
    static const std::vector<Placed> out = [] {
        std::vector<Placed> all;
        for (int row = 0; row < 5; ++row) {
            const auto doc =
                nlohmann::json::parse(ReadBytes(kBuiltAssets + "/templates/WorldFar_" + std::to_string(row) + ".json"));
            // Objects without a name read as an empty string and are passed over; rfind from
            // position 0 is a test for the prefix.
            for (const auto& o : doc["objects"])
                if (o.value("name", "").rfind("Forest ", 0) == 0)
                    for (const auto& kind : o["components"][0]["fields"]["kinds"]) {
                        const std::string mesh = kind["mesh"]["kind"].get<std::string>();
                        if (mesh == "box") continue;  // a road
                        for (const auto& i : kind["instances"])
                            all.push_back({Vec3(i[0].get<float>(), i[1].get<float>(), i[2].get<float>()), mesh});
                    }
        }
        return all;
    }();
    return out;
}

// Pieces along one side of the world: 25 x 25 makes 625, and at 80 m each the world is 2000 m
// across.
constexpr int kPieces = 25;

// The far layer holds other plants too, so tests about trees have to filter by these two mesh
// kinds.
bool IsTree(const Placed& p) { return p.meshKind == "conifer" || p.meshKind == "broadleaf"; }

}  // namespace

// Makes the world again in a temporary folder and compares each file written there with the
// build's file of the same relative path. The count at the end keeps the test from passing on a
// run that wrote too little.
TEST(WorldGenerator, TheSameSeedWritesTheSameBytesAsTheBuild)
{
    TempDir dir;
    WorldGenerator world;
    std::string error;
    const WorldOptions options = BuildOptions(dir.path.string());
    ASSERT_TRUE(world.Generate(options, error)) << error;
    ASSERT_TRUE(world.Write(options, error)) << error;

    int compared = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path)) {
        if (!entry.is_regular_file()) continue;
        const fs::path rel = fs::relative(entry.path(), dir.path);
        // The fresh run keeps its geometry in a subfolder of its output, while the build has it in
        // a worldgen folder beside the assets. So geometry/a is compared with <build>/worldgen/a,
        // and terrain/b with <build>/assets/terrain/b.
        const fs::path built = *rel.begin() == "geometry"
                                   ? fs::path(MF_BINARY_DIR "/worldgen") / fs::relative(rel, "geometry")
                                   : fs::path(kBuiltAssets) / rel;
        ASSERT_TRUE(fs::exists(built)) << built << " was not made by the build";
        // The comparison is done inside EXPECT_TRUE so that a mismatch prints the file's name and
        // not the full bytes of both files.
        EXPECT_TRUE(ReadBytes(entry.path().string()) == ReadBytes(built.string()))
            << rel << " differs from the build's";
        ++compared;
    }
    // 2500 files for the pieces, 144 for the blocks and 10 single ones make 2654, plus one for
    // each start piece. The 12 x 12 blocks cover 24 x 24 pieces, so the last row and column of the
    // 25 have no block. Any new kind of output file has to be added here.
    EXPECT_EQ(compared, 625 * 4 + 12 * 12 + int(world.layout.startPieces.size()) + 5 + 2 + 2 + 1)
        << "each piece's three files and its coarse ground, the coarse grounds of the 12 x 12 blocks of 2 x 2 "
           "pieces, the start pieces' templates, the far layer's five rows, the map's two, the menu backdrop's two "
           "and the roads";
}

// The driving reads the roads from the build's data/roads.json: every centreline in full, to the
// centimetre, closed loops marked and repeating their first point.
TEST(WorldGenerator, TheRoadsFileHoldsEveryCentreline)
{
    const auto& roads = BuiltWorld().roads.roads;
    const auto doc = nlohmann::json::parse(ReadBytes(kBuiltAssets + "/data/roads.json"));
    ASSERT_EQ(doc["roads"].size(), roads.size());
    int closed = 0;
    for (size_t r = 0; r < roads.size(); ++r) {
        const auto& road = doc["roads"][r];
        const auto& flat = road["points"];
        // Points are stored flat as x, y, z, so point i starts at index 3 * i.
        ASSERT_EQ(flat.size(), roads[r].size() * 3) << "road " << r;
        // Rounding to a centimetre moves a coordinate by at most 0.005; the rest of the tolerance
        // is for float error.
        for (size_t i = 0; i < roads[r].size(); ++i)
            for (int k = 0; k < 3; ++k)
                ASSERT_NEAR(flat[i * 3 + size_t(k)].get<float>(), roads[r][i][k], 0.0051f)
                    << "road " << r << " point " << i;
        if (road["closed"].get<bool>()) {
            ++closed;
            EXPECT_EQ(roads[r].front(), roads[r].back());
        }
    }
    EXPECT_EQ(closed, 2) << "the save points' loop and the outer loop";
}

// Compares the height from Natural at 15 points along one line, x from 300 to 1700. At least 11
// have to differ by more than half a metre, which allows for a few places where two seeds happen
// to agree.
TEST(WorldGenerator, AnotherSeedMakesOtherHills)
{
    WorldGenerator other;
    std::string error;
    WorldOptions options = BuildOptions("");
    options.seed += 1;
    ASSERT_TRUE(other.Generate(options, error)) << error;
    const WorldGenerator& built = BuiltWorld();
    int differ = 0;
    for (float x = 300; x < 1800; x += 100)
        differ += std::fabs(other.ground.Natural(x, 500) - built.ground.Natural(x, 500)) > 0.5f;
    EXPECT_GT(differ, 10);
}

// Each piece is compared with its east and north neighbours only, which covers every shared border
// once. Heights must be exactly equal, because both pieces sample the same world points along the
// border and any difference would open a crack.
TEST(WorldGenerator, PiecesMeetWithoutSeams)
{
    std::string error;
    // Returns null after noting a failed load, so the caller asserts on the result before reading
    // from it.
    auto load = [&](int x, int z) {
        auto t = TerrainData::Load(kBuiltAssets + "/terrain/" + WorldGenerator::PieceName(x, z) + ".terrain", error);
        EXPECT_TRUE(t) << error;
        return t;
    };
    float lowest = 1e9f, highest = -1e9f;
    for (int z = 0; z < kPieces; ++z)
        for (int x = 0; x < kPieces; ++x) {
            auto t = load(x, z);
            ASSERT_TRUE(t);
            // 41 samples span 80 m in steps of 2 m, with both borders included; that is why
            // neighbours share a whole row or column.
            ASSERT_EQ(t->rows, 41);
            ASSERT_EQ(t->cols, 41);
            EXPECT_EQ(t->origin, Vec3(80.f * float(x), 0, 80.f * float(z)));
            EXPECT_EQ(t->Size(), Vec3(80, 0, 80));
            for (float h : t->heights) lowest = std::min(lowest, h), highest = std::max(highest, h);
            // The far layer's coarse ground of the same square takes every other sample of it.
            auto far = TerrainData::Load(kBuiltAssets + "/terrain/" + WorldGenerator::FarTerrainName(x, z) + ".terrain",
                                         error);
            ASSERT_TRUE(far) << error;
            ASSERT_EQ(far->rows, 21);
            EXPECT_EQ(far->origin, t->origin);
            EXPECT_EQ(far->Size(), t->Size());
            // Sample 20 of the coarse ground is sample 40 of the fine one, so the coarse grounds
            // keep the borders too and meet each other without seams.
            for (int r = 0; r < far->rows; ++r)
                for (int c = 0; c < far->cols; ++c) ASSERT_EQ(far->At(r, c), t->At(2 * r, 2 * c));
            // Columns run along x and rows along z, so the last column here lies on the first
            // column of the piece to the east.
            if (x + 1 < kPieces) {
                auto east = load(x + 1, z);
                for (int r = 0; r < t->rows; ++r)
                    ASSERT_EQ(t->At(r, t->cols - 1), east->At(r, 0)) << "piece " << x << " " << z << " row " << r;
            }
            if (z + 1 < kPieces) {
                auto north = load(x, z + 1);
                for (int c = 0; c < t->cols; ++c)
                    ASSERT_EQ(t->At(t->rows - 1, c), north->At(0, c)) << "piece " << x << " " << z << " col " << c;
            }
        }
    EXPECT_GT(highest - lowest, 30) << "the ground should have hills";
}

// Samples a 10 m grid that stays 120 m inside the world: 176 x 176 = 30976 points. With integer
// division that asks for at least 620 steep points and 6196 gentle ones.
TEST(WorldGenerator, GroundHasHillsSlopesAndFlatClearings)
{
    const WorldGenerator& w = BuiltWorld();
    int steep = 0, gentle = 0, samples = 0;
    for (float z = 120; z < 1880; z += 10)
        for (float x = 120; x < 1880; x += 10) {
            const float s = w.ground.SlopeDegrees(x, z);
            steep += s > 15;
            gentle += s < 5;
            ++samples;
        }
    EXPECT_GT(steep, samples / 50) << "some slopes worth climbing";
    EXPECT_GT(gentle, samples / 5) << "and plenty of easy ground";
    ASSERT_GE(w.clearings.size(), 8u);
    // Thirteen points on a ring at 80 % of the radius have to be nearly level; the outer fifth is
    // not held to this limit. The y of a Vec2 is the world's z.
    for (const Clearing& c : w.clearings)
        for (float a = 0; a < 6.28f; a += 0.5f) {
            const Vec2 p = c.centre + Vec2(std::cos(a), std::sin(a)) * (c.radius * 0.8f);
            EXPECT_LT(w.ground.SlopeDegrees(p.x, p.y), 4) << "clearing at " << c.centre.x << ", " << c.centre.y;
        }
}

// Distances here are measured on the ground plane, without height, so a tree up a slope counts as
// just as close as one on the level.
TEST(WorldGenerator, NoTreeOnARoadOrASavePointOrInTheHouse)
{
    const WorldGenerator& w = BuiltWorld();
    int trees = 0;
    for (const Placed& p : Forest()) {
        if (!IsTree(p)) continue;
        ++trees;
        float d, surface;
        // Nearest answers false when no road's centreline lies within this distance, so trees must
        // keep 3 m beyond the road's edge.
        const float corridor = RoadNetwork::kHalfWidth + 3;
        EXPECT_FALSE(w.roads.Nearest(Vec2(p.position.x, p.position.z), corridor, d, surface))
            << "a tree at " << p.position.x << ", " << p.position.z << " stands " << d << " m from a road's centre";
        for (const LayoutSpot& s : w.layout.savePoints)
            EXPECT_GT(glm::distance(Vec2(p.position.x, p.position.z), Vec2(s.position.x, s.position.z)), 20)
                << "save point " << s.id;
        for (const LayoutSpot& h : w.layout.houses)
            EXPECT_GT(glm::distance(Vec2(p.position.x, p.position.z), Vec2(h.position.x, h.position.z)), 8)
                << "the house";
    }
    // That is more than 19200 trees. It also keeps the checks above from passing on an empty list.
    EXPECT_GT(trees, 64 * 300) << "a forest, not a park";
}

// Stumps stand all through the forest, of both kinds, never on a road or in a trunk.
TEST(WorldGenerator, StumpsStandInTheForestOffTheRoadsAndClearOfTheTrunks)
{
    const WorldGenerator& w = BuiltWorld();
    const auto& kinds = Vegetation::Kinds();
    // Sorting trunks into 10 m cells means a stump is compared with those near it and not with
    // every tree. The pointers stay good because the built world is kept for the whole process.
    std::map<std::pair<int, int>, std::vector<const Plant*>> trunks;  // by 10 m cell
    for (const Plant& p : w.vegetation.plants)
        if (kinds[size_t(p.kind)].tree) trunks[{int(p.position.x / 10), int(p.position.z / 10)}].push_back(&p);
    std::set<int> stumpKinds;
    int stumps = 0;
    for (const Plant& p : w.vegetation.plants) {
        const PlantKind& k = kinds[size_t(p.kind)];
        // A stump height above 0 is what marks a kind as a stump; the other plants have none and
        // are skipped.
        if (k.stumpHeight <= 0) continue;
        stumpKinds.insert(p.kind);
        const Vec2 at(p.position.x, p.position.z);
        float d = 0, surface;
        EXPECT_FALSE(w.roads.Nearest(at, RoadNetwork::kHalfWidth + 3, d, surface))
            << "a stump at " << at.x << ", " << at.y << " stands " << d << " m from a road's centre";
        ++stumps;
        // The cell and its eight neighbours hold every trunk within 10 m, far more than two radii
        // need. A stump at x 127, z 43 is in cell (12, 4) and looks through x 110 to 140 and z 30
        // to 60. Radii grow with each plant's scale: 0.3 at scale 1.2 beside 0.25 at scale 1 must
        // be more than 0.61 m apart.
        for (int z = int(at.y / 10) - 1; z <= int(at.y / 10) + 1; ++z)
            for (int x = int(at.x / 10) - 1; x <= int(at.x / 10) + 1; ++x)
                for (const Plant* t : trunks[{x, z}])
                    EXPECT_GT(glm::distance(at, Vec2(t->position.x, t->position.z)),
                              k.trunkRadius * p.scale + kinds[size_t(t->kind)].trunkRadius * t->scale)
                        << "a stump in a trunk at " << at.x << ", " << at.y;
    }
    EXPECT_EQ(stumpKinds.size(), 2u) << "plain and mossy";
    EXPECT_GT(stumps, 3000) << "one in every few hundred square metres of forest";
}

TEST(WorldGenerator, TreesOfTwoSpeciesAtLeastGrowInEveryInnerSquareOf240Metres)
{
    // IsTree lets two mesh kinds through, so a set of size 2 means both species grow in that
    // square.
    std::map<std::pair<int, int>, std::set<std::string>> kinds;
    for (const Placed& p : Forest())
        if (IsTree(p)) kinds[{int(p.position.x / 240), int(p.position.z / 240)}].insert(p.meshKind);
    // Squares 1 to 6 cover 240 to 1680 m, leaving out those along the world's edge. The extra
    // brackets round the size below keep the macro from splitting its arguments at the comma in
    // {x, z}.
    for (int z = 1; z < 7; ++z)
        for (int x = 1; x < 7; ++x) EXPECT_EQ((kinds[{x, z}].size()), 2u) << x << " " << z;
}

// Each piece's spot fills the piece's own square, so the squares of the loaded pieces hold the
// mushrooms round the player and none is filled twice.
TEST(WorldGenerator, EveryPieceHasAMushroomSpotFillingItsOwnSquare)
{
    // A half side of 40 round the piece's middle covers exactly its 80 m square, so neighbouring
    // spots touch without overlapping. The count must be exactly 1: none would leave a bare
    // square, and two would fill it twice.
    const WorldGenerator& world = BuiltWorld();
    for (int z = 0; z < kPieces; ++z)
        for (int x = 0; x < kPieces; ++x) {
            const std::string piece = WorldGenerator::PieceName(x, z);
            const auto doc = nlohmann::json::parse(ReadBytes(kBuiltAssets + "/scenes/" + piece + ".json"));
            int n = 0;
            for (const auto& o : doc["objects"])
                if (o.value("name", "") == "MushroomSpot" && o["components"][0]["type"] == "MushroomSpawner") {
                    const auto& p = o["position"];
                    EXPECT_LT(glm::distance(Vec3(p[0].get<float>(), p[1].get<float>(), p[2].get<float>()),
                                            world.PieceMiddle(x, z)),
                              0.01f)
                        << piece;
                    EXPECT_EQ(o["components"][0]["fields"]["halfSide"].get<float>(), 40) << piece;
                    ++n;
                }
            EXPECT_EQ(n, 1) << piece;
        }
}

// The streamer loads a piece when the player comes within 100 of its marker and checks once a
// second. Wherever a player stands, the marker of the piece under them must be well within that,
// with room left for a second of driving at the car's top speed (17 m) and for the load itself.
TEST(WorldGenerator, APlayerAnywhereIsWellWithinTheLoadDistanceOfThePieceUnderThem)
{
    const WorldGenerator& world = BuiltWorld();
    float worst = 0;
    // A corner of a piece is 40 * sqrt(2), about 56.6 m, from its middle on the flat, and height
    // differences come on top because the distance is taken in three dimensions.
    for (float z = 100; z < 1900; z += 5)
        for (float x = 100; x < 1900; x += 5) {
            const Vec3 eye(x, world.ground.HeightAt(x, z) + 1.7f, z);
            const Vec3 marker =
                world.PieceMiddle(int(x / WorldGenerator::kPieceSize), int(z / WorldGenerator::kPieceSize));
            worst = std::max(worst, glm::distance(eye, marker));
        }
    std::printf("farthest from the marker of the piece underfoot: %.1f m\n", worst);
    // With a load distance of 100 this asks for a worst case under 68 m. At a corner that leaves
    // room for about 37 m of height between eye and marker, so steeper hills or larger pieces can
    // break it.
    EXPECT_LT(worst + 17, WorldGenerator::kLoadDistance - 15);
}

// The world scene places, from its first frame, every piece under the ground round a save point.
TEST(WorldGenerator, TheWorldScenePlacesThePiecesRoundItsSavePoints)
{
    const WorldGenerator& world = BuiltWorld();
    std::set<std::string> placed(world.layout.startPieces.begin(), world.layout.startPieces.end());
    // The generator's own list of needed pieces has to be contained in what the world scene
    // places; extra pieces in the scene are allowed.
    for (const std::string& p : world.StartPiecesNeeded()) EXPECT_TRUE(placed.count(p)) << p;
    for (const LayoutSpot& s : world.layout.savePoints) {
        // A save point at x 205, z 90 stands on piece (2, 1), which must be there before any
        // streaming has happened.
        const std::string under = WorldGenerator::PieceName(int(s.position.x / 80), int(s.position.z / 80));
        EXPECT_TRUE(placed.count(under)) << "save point " << s.id;
    }
    // And each start piece's template is the piece's scene.
    for (const std::string& p : world.layout.startPieces)
        EXPECT_EQ(ReadBytes(kBuiltAssets + "/templates/" + p + ".json"),
                  ReadBytes(kBuiltAssets + "/scenes/" + p + ".json"))
            << p;
}

// Checks that the save point's stored height, the ground and the road's surface agree to within 5
// cm, so nothing placed there floats or sinks.
TEST(WorldGenerator, SavePointsZeroToThreeStandOnRoadsInClearings)
{
    const WorldGenerator& w = BuiltWorld();
    ASSERT_EQ(w.layout.savePoints.size(), 4u);
    for (int id = 0; id < 4; ++id) {
        // Looked up by id and not by place in the list, so the order of save points in the scene
        // does not matter.
        const LayoutSpot* s = w.layout.SavePoint(id);
        ASSERT_TRUE(s) << "save point " << id;
        float d = 0, surface = 0;
        ASSERT_TRUE(w.roads.Nearest(Vec2(s->position.x, s->position.z), 1.0f, d, surface))
            << "save point " << id << " is off the road";
        EXPECT_NEAR(w.ground.HeightAt(s->position.x, s->position.z), s->position.y, 0.05f) << "save point " << id;
        EXPECT_NEAR(surface, s->position.y, 0.05f) << "save point " << id;
        // Level ground for the player's and the car's spots, six and fourteen metres back along the road.
        for (float back : {6.f, 14.f}) {
            // Forward for a yaw is (sin, cos) in x and z, so taking it away steps back along the
            // road: at yaw 90 forward is +x, and the spot lies 6 or 14 m towards -x.
            const Vec2 spot = Vec2(s->position.x, s->position.z) -
                              Vec2(std::sin(glm::radians(s->yaw)), std::cos(glm::radians(s->yaw))) * back;
            EXPECT_NEAR(w.ground.HeightAt(spot.x, spot.y), s->position.y, 0.1f)
                << "save point " << id << ", " << back << " m back";
            EXPECT_TRUE(w.roads.Nearest(spot, 1.5f, d, surface)) << "save point " << id << ", " << back << " m back";
        }
    }
    // Save points 0 and 1 close together with the house between them, for a walk from one to the other through it.
    const Vec3 a = w.layout.SavePoint(0)->position, b = w.layout.SavePoint(1)->position;
    // The distance may be 30 to 50 m, and the house has to be under 30 m from each of the two.
    EXPECT_NEAR(glm::distance(a, b), 40, 10);
    ASSERT_EQ(w.layout.houses.size(), 1u);
    const Vec3 house = w.layout.houses[0].position;
    EXPECT_LT(glm::distance(house, a), 30);
    EXPECT_LT(glm::distance(house, b), 30);
    EXPECT_NEAR(w.ground.HeightAt(house.x, house.z), house.y, 0.05f);
    EXPECT_EQ(w.houseWalls.size(), 6u);
}

TEST(WorldGenerator, RoadSegmentsTiltUpTheWayTheRoadClimbs)
{
    // Pieces draw a road segment as a box turned about its width by minus the climb, then by its yaw.
    MeshAsset mesh;
    std::string error;
    ASSERT_TRUE(MeshAsset::FromJson(
        mesh,
        nlohmann::json::parse(
            R"({"kind": "group", "parts": [{"kind": "box", "size": [5, 0.3, 2.5], "rotation": [-6, 0, 0]}]})"),
        error))
        << error;
    float yFront = 0, yBack = 0;
    // Adds up the heights of the vertices at each end. Unturned, both sums would be equal, so the
    // difference comes from the rotation alone, which lifts the front edge by 1.25 * sin(6), about
    // 0.13 m. The turn is too small to carry a corner across z = 0 into the other sum.
    for (const Vec3& p : mesh.data->positions) (p.z > 0 ? yFront : yBack) += p.y;
    EXPECT_GT(yFront, yBack) << "the +Z end is the higher one";
}

// Decimals are an upper limit: 0.10 at three places is written 0.1. Zeros are dropped only behind
// the point, so 250 stays whole, and -0.001 rounds to 0 without a minus sign.
TEST(WorldGenerator, NumbersAreWrittenShortAndSteady)
{
    struct Case {
        double value;
        int decimals;
        const char* text;
    } cases[] = {{1.0, 2, "1"},     {-0.001, 2, "0"}, {12.345, 2, "12.35"},
                 {-3.5, 1, "-3.5"}, {250, 0, "250"},  {0.10, 3, "0.1"}};
    for (const Case& c : cases) EXPECT_EQ(PieceWriter::Number(c.value, c.decimals), c.text) << c.value;
}

TEST(WorldLayout, RefusesBadWorldScenesWithTheReason)
{
    // 1e400 is well-formed JSON but beyond the range of a double, so it gets its own reason and
    // not the one for broken syntax. The last case gives no positions and is still refused for its
    // repeated id, with the index of the second object.
    struct Case {
        const char* text;
        const char* reason;
    } cases[] = {
        {"{", "not valid JSON"},
        {"[1]", "not a scene document"},
        {R"({"objects": [{"template": "SavePoint", "position": [1, 1e400, 3]}]})", "the number 1e400 is too large"},
        {R"({"objects": [{"name": "LevelLoader"}]})", "no save points"},
        {R"({"objects": [{"template": "SavePoint", "position": [1, 2, 3]}]})",
         "objects[0]: a save point needs overrides.SavePoint.savePointId"},
        {R"({"objects": [{"template": "SavePoint", "position": [1, 2], "overrides": {"SavePoint": {"savePointId": 0}}}]})",
         "objects[0].position: expected an array of 3 numbers"},
        {R"({"objects": [{"template": "SavePoint", "overrides": {"SavePoint": {"savePointId": 1}}},
                        {"template": "SavePoint", "overrides": {"SavePoint": {"savePointId": 1}}}]})",
         "objects[1]: a second save point with id 1"},
    };
    for (const Case& c : cases) {
        WorldLayout layout;
        std::string error;
        EXPECT_FALSE(layout.Parse(c.text, "World.json", error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // The message has to begin with the file name passed to Parse, so the reader knows which
        // scene to correct.
        EXPECT_EQ(error.rfind("World.json", 0), 0u) << error;
    }
}

TEST(WorldGeneratorTool, BadCommandLinesGetOneLineAndExitTwo)
{
    TempDir dir;
    // Adjacent string literals are joined when compiling, so the prefix macro can put a launcher
    // in front of the tool's path.
    const std::string tool = MF_RUN_PREFIX MF_BINARY_DIR "/tools/worldgen/worldgen";
    const std::string out = (dir.path / "out").string();
    // Two pieces a side make a world of 160 m, in which no point can be 100 m from both edges, so
    // the real world scene is refused with --pieces 2.
    struct Case {
        std::string args;
        const char* says;
    } cases[] = {
        {"--out " + out, "--seed and --out are required"},
        {"--seed 7", "--seed and --out are required"},
        {"--seed seven --out " + out, "--seed takes a whole number, not 'seven'"},
        {"--seed 7 --out " + out + " --pieces 0", "--pieces takes 1 to 32"},
        {"--seed 7 --out " + out + " --colour blue", "unknown option '--colour'"},
        {"--seed 7 --out " + out + " --assets " + (dir.path / "nowhere").string(), "cannot open"},
        {"--seed 7 --out " + out + " --pieces 2 --assets " + kSourceAssets, "is not 100 m inside the world"},
        {"--seed", "'--seed' needs a value"},
    };
    for (const Case& c : cases) {
        const std::string errPath = (dir.path / "stderr.txt").string();
        // The shell empties the error file for each case, so err holds this run's message alone;
        // normal output is thrown away.
        const int status = std::system((tool + " " + c.args + " > /dev/null 2> " + errPath).c_str());
        // system returns a wait status and not the exit code, so a normal exit is checked before
        // the code is taken from it. A tool the shell cannot find would give 127, which the check
        // for 2 tells apart from a refusal.
        ASSERT_TRUE(WIFEXITED(status)) << c.args;
        EXPECT_EQ(WEXITSTATUS(status), 2) << c.args;
        const std::string err = ReadBytes(errPath);
        EXPECT_EQ(err.rfind("worldgen: ", 0), 0u) << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << c.args << " said: " << err;
    }
    EXPECT_FALSE(fs::exists(dir.path / "out" / "scenes")) << "nothing is written for a refused run";
}
