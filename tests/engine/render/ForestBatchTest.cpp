/*
 * Drives forest pieces from JSON text through loading, batching and drawing, and checks the
 * outcome in the renderer's counters. Each drawing test places a camera, builds a piece, runs
 * frames and then reads the statistics, because those describe what was drawn and not what the
 * piece holds. View direction, distance and active state therefore change the expected numbers.
 * The last two tests need no scene: they call the field codecs directly.
 */
#include "engine/render/ForestBatch.h"
#include "GraphicsFixture.h"
#include "engine/core/FieldCodecs.h"

#include <nlohmann/json.hpp>

namespace {

using ForestBatchTest = GraphicsTest;

// Loads the kinds through the same codec the last tests check. A failed load is reported with its
// error but does not stop the caller, which still gets the piece.
ForestBatch* MakePiece(Vec3 at, const char* kinds)
{
    GameObject* go = GameObject::Create("Piece");
    go->transform().SetPosition(at);
    auto* f = go->AddComponent<ForestBatch>();
    std::string error;
    EXPECT_TRUE(FieldCodec<std::vector<ForestKind>>::Load(f->kinds, Json::parse(kinds), nullptr, error)) << error;
    return f;
}

// An instance lists x, y, z, then optionally yaw in degrees, scale and tilt. Three copies of the
// first kind and two of the second give the 5 expected below.
const char* const kTwoKinds = R"([
    {"mesh": {"kind": "conifer"}, "instances": [[0, 0, 20], [5, 0, 25, 90], [-5, 0, 30, 180, 1.5]]},
    {"mesh": {"kind": "rock", "seed": 3}, "castShadows": false, "instances": [[2, 0, 15, 10, 0.5], [-2, 0, 15]]}])";

TEST_F(ForestBatchTest, OneBatchPerKindWithEveryInstance)
{
    MakeCamera();
    ForestBatch* piece = MakePiece({0, 0, 0}, kTwoKinds);
    Frames(1);
    EXPECT_EQ(piece->InstanceCount(), 5);
    ASSERT_EQ(piece->BatchCount(), 2);
    EXPECT_EQ(R().BatchInstanceCount(piece->BatchOf(0)), 3);
    EXPECT_EQ(R().BatchInstanceCount(piece->BatchOf(1)), 2);
    EXPECT_EQ(R().Stats().instances, 5);

    piece->kinds[1].instances.push_back({{0, 0, 12}, 0, 1});
    piece->Rebuild();
    Frames(1);
    EXPECT_EQ(R().Stats().instances, 6);

    // Reactivating must bring back all 6, including the copy added by hand, without another
    // Rebuild.
    piece->gameObject().SetActive(false);
    Frames(1);
    EXPECT_EQ(R().Stats().instances, 0);
    piece->gameObject().SetActive(true);
    Frames(1);
    EXPECT_EQ(R().Stats().instances, 6);

    // The id is taken first because the piece must not be touched once it is destroyed.
    const BatchId gone = piece->BatchOf(0);
    Destroy(&piece->gameObject());
    Frames(2);
    EXPECT_EQ(R().Stats().instances, 0);
    EXPECT_EQ(R().BatchInstanceCount(gone), 0);
}

// Instances stand in the piece's space: a piece moved far to the east draws its trees there.
TEST_F(ForestBatchTest, InstancesFollowTheirPiece)
{
    CameraComponent* cam = MakeCamera("MainCamera", {100, 2, -10});
    ForestBatch* piece =
        MakePiece({100, 0, 0}, R"([{"mesh": {"kind": "broadleaf"}, "instances": [[0, 0, 10, 45, 2]]}])");
    Frames(1);
    EXPECT_EQ(R().Stats().instances, 1);
    cam->transform().SetRotation(QuatEuler(0, 180, 0));
    Frames(1);
    EXPECT_EQ(R().Stats().instances, 0);
    cam->transform().SetRotation(QuatIdentity());
    // The tree now stands at (0, 0, 10), 20 m ahead of the camera but 100 m to its side, about 79
    // degrees off the view axis.
    piece->transform().SetPosition({0, 0, 0});
    Frames(1);
    EXPECT_EQ(R().Stats().instances, 0) << "moved out of view with its piece";
}

// A spruce near and one far: the far one is drawn with fewer triangles, unless its kind says always whole.
TEST_F(ForestBatchTest, FarCopiesAreDrawnSimplerUnlessTheirKindMustStayWhole)
{
    CameraComponent* cam = MakeCamera("MainCamera", {0, 2, 0});
    // The far plane has to lie beyond 200 m, or the far spruce would be culled and the count of 2
    // would fail.
    cam->farClipPlane = 400;
    const char* spruce = R"({"kind": "conifer", "height": 11, "radius": 2.6, "tiers": 3, "segments": 7})";
    ForestBatch* simpler = MakePiece(
        {0, 0, 0}, (std::string(R"([{"mesh": )") + spruce + R"(, "instances": [[0, 0, 15], [0, 0, 200]]}])").c_str());
    Frames(1);
    const std::int64_t whole = std::int64_t(simpler->kinds[0].mesh.data->TriangleCount());
    const std::int64_t drawn = R().Stats().triangles;
    EXPECT_EQ(R().Stats().instances, 2);
    EXPECT_LT(drawn, 1 + 2 * whole) << "the far spruce is a stand-in";
    // The first piece must go before the second is counted, since the exact triangle total below
    // covers the whole frame.
    Destroy(&simpler->gameObject());
    MakePiece({0, 0, 0},
              (std::string(R"([{"mesh": )") + spruce + R"(, "lods": false, "instances": [[0, 0, 15], [0, 0, 200]]}])")
                  .c_str());
    Frames(2);
    EXPECT_EQ(R().Stats().triangles, 1 + 2 * whole);
}

// A tilted copy leans about its own width before it is turned: a road strip rising to the north
// tilts its north end up whichever way it is then turned.
TEST_F(ForestBatchTest, ACopyTiltsAboutItsOwnWidthBeforeItIsTurned)
{
    std::vector<ForestInstance> copies;
    std::string error;
    ASSERT_TRUE(
        FieldCodec<std::vector<ForestInstance>>::Load(copies, Json::parse("[[0, 0, 0, 90, 1, -10]]"), nullptr, error))
        << error;
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_FLOAT_EQ(copies[0].tilt, -10);
    // With w = 0 only the rotation acts. Tilting by -10 takes (0, 0, 1) to about (0, 0.17, 0.98),
    // and the yaw of 90 then swings it to (0.98, 0.17, 0). In the opposite order the nose would
    // already lie along the tilt axis and y would stay 0.
    const Vec3 nose = glm::mat4_cast(QuatEuler(copies[0].tilt, copies[0].yaw, 0)) * Vec4(0, 0, 1, 0);
    EXPECT_GT(nose.y, 0.15f) << "its front end up";
    EXPECT_GT(nose.x, 0.95f) << "its front turned to the east";
}

TEST_F(ForestBatchTest, InstanceDataIsChecked)
{
    struct Case {
        const char* json;
        const char* reason;
    };
    // Every entry is well-formed JSON, so the refusal has to come from the codec and not the
    // parser. Two numbers are too few for an instance and seven are too many.
    const Case bad[] = {
        {R"([{"instances": [[0, 0, 0]]}])", "needs a \"mesh\""},
        {R"([{"mesh": {"kind": "rock"}, "instances": [[0, 0]]}])", "[0]: expected [x, y, z]"},
        {R"([{"mesh": {"kind": "rock"}, "instances": [[0, 0, 0, 0, 0]]}])", "scale must be positive"},
        {R"([{"mesh": {"kind": "rock"}, "instances": [[0, 0, 0, 0, 1, 0, 0]]}])", "[0]: expected [x, y, z]"},
        {R"([{"mesh": {"kind": "rock"}, "tintVariation": 0.7, "instances": [[0, 0, 0]]}])", "must be 0 to 0.5"},
        {R"([{"mesh": {"kind": "rock"}, "trees": []}])", "unknown key \"trees\""},
        {R"([{"mesh": {"kind": "tree"}}])", "mesh: unknown mesh kind"},
    };
    for (const Case& c : bad) {
        std::vector<ForestKind> kinds;
        std::string error;
        EXPECT_FALSE(FieldCodec<std::vector<ForestKind>>::Load(kinds, Json::parse(c.json), nullptr, error)) << c.json;
        // Matching part of the message catches an entry that is refused for the wrong reason.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.json << " said: " << error;
    }
}

}  // namespace
