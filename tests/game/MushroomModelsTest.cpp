// The mushroom and glove models: where their origins sit, their sizes, and their weight in triangles.
#include "GameFixture.h"

#include "engine/data/Resources.h"
#include "engine/render/MeshAsset.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

struct Bounds {
    Vec3 lo{1e9f}, hi{-1e9f};
};

// The mesh file's mesh, with its bounds; null when the file is missing or refused.
std::shared_ptr<const MeshData> ModelMesh(const std::string& name, Bounds& b)
{
    MeshAsset mesh;
    std::string error;
    if (!MeshAsset::FromJson(mesh, Json(name), error)) {
        ADD_FAILURE() << error;
        return nullptr;
    }
    for (const Vec3& p : mesh.data->positions) {
        b.lo = glm::min(b.lo, p);
        b.hi = glm::max(b.hi, p);
    }
    return mesh.data;
}

constexpr std::size_t kTriangleBudget = 800;

class MushroomModels : public GameTest {};

// The game lifts every mushroom 0.35 m above the ground point it found, so the stem's foot must be
// at y = -0.37 (2 cm into the ground) and the model must rise from there to its height. Each is a
// large one of its kind, never larger than the kind grows (the cluster: each of its caps; a troop:
// the widest is how far its fruit bodies spread).
TEST_F(MushroomModels, EveryMushroomStandsOnItsFootAtItsSize)
{
    UseGameAssets();
    struct Case {
        const char* name;
        float height, capWidth;  // metres above the ground, across the widest part
        float tallest, widest;   // the largest the kind grows
    };
    const Case cases[] = {
        {"Porcini", 0.30f, 0.26f, 0.32f, 0.30f},
        {"Parasol", 0.45f, 0.36f, 0.50f, 0.40f},
        {"ParasolSmall", 0.30f, 0.14f, 0.50f, 0.40f},
        {"ParasolLarge", 0.50f, 0.40f, 0.50f, 0.40f},
        {"Chanterelle", 0.10f, 0.12f, 0.11f, 0.12f},
        {"ChanterelleCluster", 0.10f, 0.20f, 0.11f, 0.21f},
        {"FieldMushroom", 0.10f, 0.12f, 0.11f, 0.12f},
        {"BrittlegillRed", 0.12f, 0.14f, 0.12f, 0.15f},
        {"ChanterelleTroop", 0.10f, 0.25f, 0.11f, 0.30f},
        {"FieldMushroomTroop", 0.10f, 0.26f, 0.11f, 0.30f},
        {"BrittlegillPurple", 0.12f, 0.14f, 0.12f, 0.15f},
        {"DeathCap", 0.20f, 0.15f, 0.20f, 0.15f},
        {"FlyAgaric", 0.34f, 0.28f, 0.35f, 0.30f},
        {"BrittlegillRedPair", 0.12f, 0.23f, 0.12f, 0.30f},
        {"BrittlegillPurplePair", 0.12f, 0.23f, 0.12f, 0.30f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bounds b;
        const auto mesh = ModelMesh(c.name, b);
        ASSERT_NE(mesh, nullptr);
        const float height = b.hi.y + 0.35f, width = std::max(b.hi.x - b.lo.x, b.hi.z - b.lo.z);
        EXPECT_NEAR(b.lo.y, -0.37f, 0.003f);
        EXPECT_NEAR(height, c.height, 0.12f * c.height);
        EXPECT_NEAR(width, c.capWidth, 0.15f * c.capWidth);
        EXPECT_LE(height, c.tallest);
        EXPECT_LE(width, c.widest);
        EXPECT_NEAR(b.hi.x + b.lo.x, 0, 0.1f * c.capWidth) << "centred on its stem";
        EXPECT_NEAR(b.hi.z + b.lo.z, 0, 0.1f * c.capWidth) << "centred on its stem";
        EXPECT_LE(mesh->TriangleCount(), kTriangleBudget);
    }
}

// Each fruit body of a troop stands on its foot and is no larger than its kind grows.
TEST_F(MushroomModels, EveryFruitBodyOfATroopStandsOnItsFootNoLargerThanItsKindGrows)
{
    UseGameAssets();
    struct Case {
        const char* troop;
        float tallest, widest;  // the largest the kind grows
    };
    for (const Case& c : {Case{"ChanterelleTroop", 0.11f, 0.12f}, Case{"FieldMushroomTroop", 0.11f, 0.12f},
                          Case{"BrittlegillRedPair", 0.12f, 0.15f}, Case{"BrittlegillPurplePair", 0.12f, 0.15f}}) {
        SCOPED_TRACE(c.troop);
        std::string text, error;
        ASSERT_TRUE(Resources::ReadText(std::string("meshes/") + c.troop + ".json", text, error)) << error;
        const Json doc = Json::parse(text);
        ASSERT_GE(doc["parts"].size(), 2u) << "more than one fruit body";
        for (const Json& part : doc["parts"]) {
            MeshAsset mesh;
            ASSERT_TRUE(MeshAsset::FromJson(mesh, Json{{"kind", "group"}, {"parts", Json::array({part})}}, error))
                << error;
            Bounds b;
            for (const Vec3& p : mesh.data->positions) {
                b.lo = glm::min(b.lo, p);
                b.hi = glm::max(b.hi, p);
            }
            EXPECT_NEAR(b.lo.y, -0.37f, 0.006f) << "on its foot";
            EXPECT_LE(b.hi.y + 0.35f, c.tallest);
            EXPECT_LE(std::max(b.hi.x - b.lo.x, b.hi.z - b.lo.z), c.widest);
        }
    }
}

// The glove: palm up round the origin, fingers forward, about life size.
TEST_F(MushroomModels, TheGloveIsAHandPalmUpWithItsFingersForward)
{
    UseGameAssets();
    Bounds b;
    const auto mesh = ModelMesh("Glove", b);
    ASSERT_NE(mesh, nullptr);
    EXPECT_NEAR(b.hi.z, 0.14f, 0.025f) << "the fingertips a hand's length from the wrist, 5 cm behind the origin";
    EXPECT_GT(b.lo.z, -0.11f) << "the cuff stays short behind";
    EXPECT_NEAR(b.hi.x - b.lo.x, 0.12f, 0.03f) << "the palm with the thumb out";
    EXPECT_LT(b.lo.y, -0.01f) << "the back of the hand under the origin";
    EXPECT_LT(b.hi.y, 0.06f) << "the fingers only slightly curled";
    EXPECT_LE(mesh->TriangleCount(), kTriangleBudget);
}

}  // namespace
