/*
 * Runs mesh renderers in a live scene and checks what the renderer reports: visibility, instance
 * and triangle counts, and world bounds. Mesh turns a JSON description into an asset and MakeBox
 * puts one on a new object, and most tests start from these. Visibility is asked for directly
 * after a change, while the counts describe a drawn frame, so Frames must run before they are
 * read. Two tests need no drawing and check how descriptions and mesh files are parsed, shared and
 * refused.
 */
#include "engine/render/MeshRenderer.h"
#include "AssetDir.h"
#include "GraphicsFixture.h"
#include "engine/core/FieldCodecs.h"
#include "engine/render/RenderSpace.h"
#include "engine/render/TerrainRenderer.h"

#include <nlohmann/json.hpp>

namespace {

using MeshRendererTest = GraphicsTest;

// A description that fails is reported here but the asset is returned all the same, so callers
// that go on to use its data first assert that it holds a mesh.
MeshAsset Mesh(const char* json)
{
    MeshAsset m;
    std::string error;
    EXPECT_TRUE(MeshAsset::FromJson(m, Json::parse(json), error)) << json << ": " << error;
    return m;
}

// Takes any mesh description despite the name. The object belongs to the scene, and tests remove
// it with Destroy rather than delete.
MeshRenderer* MakeBox(Vec3 at, const char* mesh = R"({"kind": "box"})")
{
    GameObject* go = GameObject::Create("Box");
    go->transform().SetPosition(at);
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh = Mesh(mesh);
    return r;
}

TEST_F(MeshRendererTest, IsVisibleInAndOutOfViewAndAfterMoving)
{
    CameraComponent* cam = MakeCamera();
    // The camera looks along +Z, so a box at z 10 is straight ahead.
    MeshRenderer* box = MakeBox({0, 0, 10});
    EXPECT_TRUE(box->isVisible());
    box->transform().SetPosition({0, 0, -10});
    EXPECT_FALSE(box->isVisible()) << "behind, without waiting for a frame";
    // 30 across at depth 10 is about 72 degrees off the view axis. The 6 used further down is
    // about 31 degrees, just inside the view.
    box->transform().SetPosition({30, 0, 10});
    EXPECT_FALSE(box->isVisible()) << "off to the side";
    box->transform().SetPosition({6, 0, 10});
    EXPECT_TRUE(box->isVisible()) << "near the right edge";
    cam->transform().SetRotation(QuatEuler(0, 180, 0));
    EXPECT_FALSE(box->isVisible()) << "the camera turned away";
    cam->transform().SetRotation(QuatIdentity());
    box->SetEnabled(false);
    EXPECT_FALSE(box->isVisible());
    box->SetEnabled(true);
    box->gameObject().layer = 5;
    // One bit stands for each layer, so this keeps every bit but bit 5, the box's layer.
    cam->cullingMask = ~(1 << 5);
    EXPECT_FALSE(box->isVisible()) << "on a layer the camera leaves out";
    // All bits set, which brings layer 5 back. The box itself has not changed layer.
    cam->cullingMask = -1;
    EXPECT_TRUE(box->isVisible());
    cam->gameObject().SetActive(false);
    EXPECT_FALSE(box->isVisible()) << "no camera is on";
}

TEST_F(MeshRendererTest, EntriesComeAndGoWithTheirObjects)
{
    MakeCamera();
    MeshRenderer* a = MakeBox({-1, 0, 10});
    MeshRenderer* b = MakeBox({1, 0, 10});
    // The counts come from drawing, so each change below is followed by a frame before they are
    // read.
    Frames(1);
    EXPECT_EQ(R().Stats().instances, 2);
    // Taken while b still exists. After Destroy the pointer must not be used, but the id can still
    // be asked about.
    const MeshRendererId gone = b->Id();
    ASSERT_TRUE(gone);

    b->gameObject().SetActive(false);
    Frames(1);
    EXPECT_EQ(R().Stats().instances, 1);
    b->gameObject().SetActive(true);
    Frames(1);
    EXPECT_EQ(R().Stats().instances, 2);

    Destroy(&b->gameObject());  // at the end of this frame, after it was drawn once more
    Frames(1);
    // An id whose entry has gone gives empty bounds, so a stale one can be told from a live one.
    EXPECT_TRUE(R().WorldBounds(gone).Empty()) << "its renderer entry went with it";
    // The frame that carried out the Destroy had already counted b, so one more is needed for the
    // count to drop.
    Frames(1);
    EXPECT_EQ(R().Stats().instances, 1);
    // Passes the component, not its object, which stays in the scene without a mesh.
    Destroy(a);
    Frames(2);
    EXPECT_EQ(R().Stats().instances, 0) << "removing the component alone takes it away too";
}

// A shape is drawn as described in its object's space: a part at local +Z sits in front of the
// object, so with the object turned to face +X it is drawn on the +X side.
TEST_F(MeshRendererTest, ShapesKeepTheirSidesInTheObjectsSpace)
{
    // The box spans 1.9 to 2.1 along z and the sphere about 1.8 to 2.0, so together their centre
    // is near 1.95. After the turn that lands near x 11.95, within the tolerance around 12, while
    // a mirrored shape would land near 8.05.
    MeshRenderer* r = MakeBox({10, 0, 0}, R"({"kind": "group", "parts": [
        {"kind": "box", "size": [0.2, 0.2, 0.2], "position": [0, 0, 2]},
        {"kind": "sphere", "radius": 0.1, "position": [0, 0, 1.9]}]})");
    r->transform().SetRotation(QuatEuler(0, 90, 0));
    Frames(1);
    // The renderer keeps its bounds in a space of its own, so the centre is converted back before
    // it is compared with scene positions.
    const Vec3 centre = RenderSpace::FromRenderer(R().WorldBounds(r->Id()).Centre());
    EXPECT_NEAR(centre.x, 12, 0.06f);
    EXPECT_NEAR(centre.z, 0, 1e-3f);
}

TEST_F(MeshRendererTest, MeshDescriptionsAreCheckedWithAClearReason)
{
    struct Case {
        const char* json;
        const char* reason;
    };
    // Each reason is a part of the message that must appear. It names the key at fault, and for a
    // group the part as well, counted from 0: the cone is the second part, so its error starts
    // with parts[1]. The capsule fails because radius 1 makes it 2 wide but only 1 tall.
    const Case bad[] = {
        {R"({"kind": "teapot"})", "unknown mesh kind \"teapot\""},
        {R"({"size": [1, 1, 1]})", "needs a \"kind\""},
        {R"({"kind": "box", "sise": [1, 1, 1]})", "unknown key \"sise\""},
        {R"({"kind": "box", "size": [1, 0, 1]})", "size: every side must be positive"},
        {R"({"kind": "box", "size": "big"})", "size: expected an array of 3 numbers"},
        {R"({"kind": "sphere", "radius": -1})", "radius: -1 is outside"},
        {R"({"kind": "cylinder", "segments": 2})", "segments: 2 is outside 3..256"},
        {R"({"kind": "capsule", "radius": 1, "height": 1})", "at least as tall as its width"},
        {R"({"kind": "lathe"})", "needs a \"profile\""},
        {R"({"kind": "lathe", "profile": [[0, 0]]})", "profile: "},
        {R"({"kind": "conifer", "tiers": 5})", "tiers: 5 is outside 2..3"},
        {R"({"kind": "group", "parts": []})", "non-empty array"},
        {R"({"kind": "group", "parts": [{"kind": "box"}, {"kind": "cone", "radius": "wide"}]})",
         "parts[1]: radius: expected a number"},
        {R"([1, 2, 3])", "expected a mesh description"},
    };
    for (const Case& c : bad) {
        // Asset and message are fresh for each case, so a reason left by an earlier one cannot
        // satisfy the check.
        MeshAsset m;
        std::string error;
        EXPECT_FALSE(MeshAsset::FromJson(m, Json::parse(c.json), error)) << c.json;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.json << " said: " << error;
    }
    // Several of these give little more than a kind, so the defaults for the remaining keys must
    // make a usable mesh too.
    const char* good[] = {
        R"({"kind": "box", "size": [1, 2, 3], "colour": [1, 0, 0]})",
        R"({"kind": "quad", "size": [2, 1]})",
        R"({"kind": "sphere", "radius": 0.3, "segments": 8, "rings": 5})",
        R"({"kind": "cylinder", "height": 2})",
        R"({"kind": "cone"})",
        R"({"kind": "capsule", "radius": 0.4, "height": 1.8})",
        R"({"kind": "lathe", "profile": [[0, 0], [0.1, 0], [0.1, 0], [0.08, 0.3], [0, 0.3]], "smooth": false})",
        R"({"kind": "conifer", "height": 9, "tiers": 2})",
        R"({"kind": "broadleaf", "seed": 4})",
        R"({"kind": "rock", "radius": 2, "seed": 9})"};
    for (const char* json : good) {
        const MeshAsset m = Mesh(json);
        ASSERT_TRUE(m) << json;
        EXPECT_GT(m.data->TriangleCount(), 0u) << json;
    }
    // Compares the data handles, not the vertices: parsing the same description twice must give
    // the same mesh object.
    EXPECT_EQ(Mesh(good[0]).data, Mesh(good[0]).data) << "one description, one mesh";
    EXPECT_NEAR(Mesh(good[0]).data->Bounds().Size().z, 3, 1e-5f);
}

TEST_F(MeshRendererTest, AMeshInAFileOfItsOwnIsSharedByNameAndCheckedLikeAnyOther)
{
    // A plain string as a description names a file under meshes, so the files are written before
    // the first lookup.
    AssetDir assets;
    // The comment key is accepted here, although other unknown keys are refused.
    assets.Write("meshes/Cap.json", R"({"comment": "a cap", "kind": "sphere", "radius": 0.2})");
    assets.Write("meshes/Two caps.json",
                 R"({"kind": "group", "parts": [{"file": "Cap"}, {"file": "Cap", "position": [1, 0, 0]}]})");
    // The file holds nothing but its own name, so following it would never end. A limit on depth
    // turns that into an error.
    assets.Write("meshes/Loop.json", R"("Loop")");
    // The JSON breaks off in the middle. This must come back as an error naming the file, like any
    // other bad description.
    assets.Write("meshes/Broken.json", R"({"kind": "sphere", "radius": )");
    const MeshAsset cap = Mesh(R"("Cap")");
    ASSERT_TRUE(cap);
    EXPECT_EQ(cap.data, Mesh(R"("Cap")").data) << "one file, one mesh";
    const MeshAsset two = Mesh(R"("Two caps")");
    ASSERT_TRUE(two);
    EXPECT_EQ(two.data->TriangleCount(), 2 * cap.data->TriangleCount());
    // The first cap spans -0.2 to 0.2 and the second 0.8 to 1.2, so the pair is 1.4 wide.
    EXPECT_NEAR(two.data->Bounds().Size().x, 1.4f, 1e-4f);

    struct Case {
        const char* json;
        const char* reason;
    };
    // A path that climbs out of the folder and an empty name are refused as names, with a
    // different message from a well-formed name that has no file. A part that names a file may be
    // placed, but not given a colour.
    const Case bad[] = {
        {R"("Nothing")", "no mesh file meshes/Nothing.json"},
        {R"("../templates/Crate")", "is not a mesh name"},
        {R"("")", "is not a mesh name"},
        {R"("Loop")", "too deep"},
        {R"("Broken")", "meshes/Broken.json: "},
        {R"({"kind": "group", "parts": [{"file": "Cap", "colour": [1, 0, 0]}]})", "unknown key \"colour\""},
    };
    for (const Case& c : bad) {
        MeshAsset m;
        std::string error;
        EXPECT_FALSE(MeshAsset::FromJson(m, Json::parse(c.json), error)) << c.json;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.json << " said: " << error;
    }
}

}  // namespace

// A terrain's mesh lives once on the CPU: the renderer's copy. The component keeps none of it once
// drawn, and the drawing still follows the data when it changes.
TEST_F(MeshRendererTest, ATerrainsMeshIsKeptOnlyByTheRenderer)
{
    // Placed above and looking down, so that the ground is in view and its triangles are counted.
    // The middle of the view meets height 0 near z 6.8.
    MakeCamera("MainCamera", {8, 20, -10}, QuatEuler(50, 0, 0));
    auto data = std::make_shared<TerrainData>();
    // Samples sit on the corners of cells, so 17 a side make 16 cells a side.
    data->rows = data->cols = 17;
    data->heights.assign(17 * 17, 0.0f);
    GameObject* go = GameObject::Create("Ground");
    auto* terrain = go->AddComponent<TerrainRenderer>();
    terrain->terrainData = data;
    Frames(1);
    const std::int64_t cells = 16 * 16;
    // Two triangles a cell make 512 for the ground. The one taken off is the sky, which is drawn
    // as a single triangle.
    EXPECT_EQ(R().Stats().triangles - 1, 2 * cells) << "the ground and the sky";
    EXPECT_EQ(terrain->MeshVerticesHeld(), 0u);

    // A new object replaces the old data instead of changing it in place, and the next frame must
    // pick it up without being told.
    auto finer = std::make_shared<TerrainData>(*data);
    finer->rows = finer->cols = 33;
    finer->cellSize = 0.5f;
    finer->heights.assign(33 * 33, 0.0f);
    terrain->terrainData = finer;
    Frames(1);
    // 33 samples a side make 32 cells, so 2048 triangles. A mesh left over from before would still
    // give 512.
    EXPECT_EQ(R().Stats().triangles - 1, 2 * 32 * 32);
    // Rebuilding must let go of the vertices again, not only the first build.
    EXPECT_EQ(terrain->MeshVerticesHeld(), 0u);
}
