/*
 * Checks that a forest piece turns its list of kinds into one renderer batch per kind and keeps
 * those batches in step with the object's life, position and active state. MakePiece loads the
 * kinds from JSON through the same field codec that the rejection test exercises, and the next
 * frame builds the batches. The results are read from the renderer's batch counts and from the
 * number of instances it drew after culling.
 */
#include "engine/render/ForestBatch.h"
#include "GraphicsFixture.h"
#include "engine/core/FieldCodecs.h"

#include <nlohmann/json.hpp>

namespace {

using ForestBatchTest = GraphicsTest;

ForestBatch* MakePiece(Vec3 at, const char* kinds)
{
    GameObject* go = GameObject::Create("Piece");
    go->transform().SetPosition(at);
    auto* f = go->AddComponent<ForestBatch>();
    std::string error;
    EXPECT_TRUE(FieldCodec<std::vector<ForestKind>>::Load(f->kinds, Json::parse(kinds), nullptr, error)) << error;
    return f;
}

// An instance is [x, y, z] with an optional yaw in degrees and an optional scale, so the entries
// here have three, four and five numbers.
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
    // Nothing is culled, since the five instances stand ahead of a camera at the origin that looks
    // along +Z.
    EXPECT_EQ(R().Stats().instances, 5);

    piece->kinds[1].instances.push_back({{0, 0, 12}, 0, 1});
    // Changing the list after the batches exist needs this call before the sixth instance is
    // drawn.
    piece->Rebuild();
    Frames(1);
    EXPECT_EQ(R().Stats().instances, 6);

    piece->gameObject().SetActive(false);
    Frames(1);
    EXPECT_EQ(R().Stats().instances, 0);
    piece->gameObject().SetActive(true);
    Frames(1);
    EXPECT_EQ(R().Stats().instances, 6);

    // The id is taken while the piece still exists, so the renderer can be asked about the batch
    // after the piece is destroyed.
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
    // The tree ends up at world (100, 0, 10), 20 units straight ahead of the camera.
    ForestBatch* piece =
        MakePiece({100, 0, 0}, R"([{"mesh": {"kind": "broadleaf"}, "instances": [[0, 0, 10, 45, 2]]}])");
    Frames(1);
    EXPECT_EQ(R().Stats().instances, 1);
    cam->transform().SetRotation(QuatEuler(0, 180, 0));
    Frames(1);
    EXPECT_EQ(R().Stats().instances, 0);
    cam->transform().SetRotation(QuatIdentity());
    // The tree is now at x = 0, 100 units to the left of a camera that sees only about 20 units
    // sideways at that depth.
    piece->transform().SetPosition({0, 0, 0});
    Frames(1);
    EXPECT_EQ(R().Stats().instances, 0) << "moved out of view with its piece";
}

TEST_F(ForestBatchTest, InstanceDataIsChecked)
{
    struct Case {
        const char* json;
        const char* reason;
    };
    // In order: a missing mesh, a position with two numbers, a fifth number (the scale) of zero, a
    // key that is not known, and an error from the nested mesh, which carries its field name in
    // front.
    const Case bad[] = {
        {R"([{"instances": [[0, 0, 0]]}])", "needs a \"mesh\""},
        {R"([{"mesh": {"kind": "rock"}, "instances": [[0, 0]]}])", "[0]: expected [x, y, z]"},
        {R"([{"mesh": {"kind": "rock"}, "instances": [[0, 0, 0, 0, 0]]}])", "scale must be positive"},
        {R"([{"mesh": {"kind": "rock"}, "trees": []}])", "unknown key \"trees\""},
        {R"([{"mesh": {"kind": "tree"}}])", "mesh: unknown mesh kind"},
    };
    for (const Case& c : bad) {
        std::vector<ForestKind> kinds;
        std::string error;
        EXPECT_FALSE(FieldCodec<std::vector<ForestKind>>::Load(kinds, Json::parse(c.json), nullptr, error)) << c.json;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.json << " said: " << error;
    }
}

}  // namespace
