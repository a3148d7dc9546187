/*
 * Tests what the cameras see, both by asking directly with IsVisibleToCamera and
 * IsVisibleToAnyCamera and by counting the instances of a rendered frame. The tests start from a
 * Scene with a null renderer, a box mesh, a material and one camera, then place boxes at known
 * distances and change one condition at a time. The direct questions need no frame, while Stats
 * has to be read after RenderFrame. Camera changes are made on a copy and take effect through
 * SetCamera.
 */
#include "engine/render/MeshBuilder.h"
#include "engine/render/NullRenderer.h"

#include <gtest/gtest.h>

namespace {

Mat4 At(Vec3 p) { return glm::translate(Mat4(1), p); }

// A one-metre box and a camera at the origin looking along -Z, 60 degrees, far clip 100.
struct Scene {
    // Declared first because members are initialised in order, and the mesh and material below are
    // created through it.
    NullRenderer r;
    MeshId box = r.CreateMesh(MeshBuilder::Box(Vec3(1)));
    MaterialId material = r.CreateMaterial({});
    CameraId camera;

    Scene()
    {
        Camera c;
        c.farClip = 100;
        camera = r.CreateCamera(c);
    }
};

TEST(Visibility, FrustumOfOneCamera)
{
    // The box reaches 0.5 m from its position. At z -100.4 its near face is 99.9 away, inside the
    // far clip of 100; at -101 it is 100.5 away, outside. To the right, the box at x 10.6 starts
    // at 10.1 and still touches the view, while the one at 11.5 starts at 11 and doesn't.
    const struct {
        const char* name;
        Vec3 position;
        bool visible;
    } cases[] = {
        {"straight ahead", {0, 0, -10}, true},
        {"behind", {0, 0, 10}, false},
        {"beyond the far clip", {0, 0, -101}, false},
        {"just inside the far clip", {0, 0, -100.4f}, true},
        {"far off to the right", {30, 0, -10}, false},
        {"straddling the right edge", {10.6f, 0, -10}, true},
        {"wholly past the right edge", {11.5f, 0, -10}, false},
        {"above the top edge", {0, 7, -10}, false},
        {"around the camera itself", {0, 0, 0}, true},
    };
    Scene s;
    for (const auto& c : cases) {
        const MeshRendererId id = s.r.CreateMeshRenderer(s.box, s.material, At(c.position));
        EXPECT_EQ(s.r.IsVisibleToCamera(id, s.camera), c.visible) << c.name;
        EXPECT_EQ(s.r.IsVisibleToAnyCamera(id), c.visible) << c.name;
        s.r.DestroyMeshRenderer(id);
    }
}

TEST(Visibility, HiddenRenderersMaskedLayersAndDisabledCamerasSeeNothing)
{
    Scene s;
    const MeshRendererId id = s.r.CreateMeshRenderer(s.box, s.material, At({0, 0, -10}));
    // Visible to begin with, so each refusal below comes from the switch just changed.
    ASSERT_TRUE(s.r.IsVisibleToAnyCamera(id));

    s.r.SetVisible(id, false);
    EXPECT_FALSE(s.r.IsVisibleToAnyCamera(id));
    s.r.SetVisible(id, true);

    s.r.SetLayer(id, 5);
    Camera c = *s.r.GetCamera(s.camera);
    // Bit n of the mask admits layer n: with bit 5 cleared the object is hidden, with bit 5 alone
    // it is seen.
    c.cullingMask = ~(1u << 5);
    s.r.SetCamera(s.camera, c);
    EXPECT_FALSE(s.r.IsVisibleToAnyCamera(id));
    c.cullingMask = 1u << 5;
    s.r.SetCamera(s.camera, c);
    EXPECT_TRUE(s.r.IsVisibleToAnyCamera(id));

    c.enabled = false;
    s.r.SetCamera(s.camera, c);
    EXPECT_FALSE(s.r.IsVisibleToAnyCamera(id));

    s.r.SetVisible(id, true);
    s.r.SetWorldMatrix(id, At({0, 0, 10}));  // moving it is seen at once, without a frame
    // The camera is on again and still admits layer 5, so the position behind it is the reason
    // left.
    c.enabled = true;
    s.r.SetCamera(s.camera, c);
    EXPECT_FALSE(s.r.IsVisibleToAnyCamera(id));
}

TEST(Visibility, AnyOfTwoCameras)
{
    Scene s;
    Camera back;
    // Turned half round, this camera looks along +Z, behind the first one.
    back.rotation = QuatEuler(0, 180, 0);
    const CameraId rear = s.r.CreateCamera(back);
    const MeshRendererId behind = s.r.CreateMeshRenderer(s.box, s.material, At({0, 0, 10}));
    const MeshRendererId ahead = s.r.CreateMeshRenderer(s.box, s.material, At({0, 0, -10}));

    EXPECT_FALSE(s.r.IsVisibleToCamera(behind, s.camera));
    EXPECT_TRUE(s.r.IsVisibleToCamera(behind, rear));
    EXPECT_TRUE(s.r.IsVisibleToAnyCamera(behind));
    EXPECT_TRUE(s.r.IsVisibleToAnyCamera(ahead));

    back.enabled = false;
    s.r.SetCamera(rear, back);
    EXPECT_FALSE(s.r.IsVisibleToAnyCamera(behind));
    back.enabled = true;
    s.r.SetCamera(rear, back);
    // With the front camera destroyed the box ahead has no viewer left, while the rear camera
    // still sees its own.
    s.r.DestroyCamera(s.camera);
    EXPECT_FALSE(s.r.IsVisibleToAnyCamera(ahead));
    EXPECT_TRUE(s.r.IsVisibleToAnyCamera(behind));
}

TEST(Visibility, ScaledAndRotatedBoundsFollowTheWorldMatrix)
{
    Scene s;
    // A post 6 m tall standing 8 m up, above the view's top edge (about 6 m at this distance): its foot reaches in.
    const Mat4 standing = glm::scale(At({0, 8, -10}), Vec3(1, 6, 1));
    // The post is centred at 8 and is 6 long, so its foot is at 8 - 3 = 5, below the top edge.
    const MeshRendererId id = s.r.CreateMeshRenderer(s.box, s.material, standing);
    EXPECT_TRUE(s.r.IsVisibleToAnyCamera(id));
    // Laid on its side it lies wholly above the view.
    s.r.SetWorldMatrix(id, glm::rotate(At({0, 8, -10}), glm::radians(90.0f), Vec3(0, 0, 1)) *
                               glm::scale(Mat4(1), Vec3(1, 6, 1)));
    // Scaled, then turned, then moved, the long side lies along X and the height covers just 7.5
    // to 8.5.
    EXPECT_FALSE(s.r.IsVisibleToAnyCamera(id));
}

// Fifty trees ahead of the camera and fifty behind it: only the cells ahead are drawn, in one call.
TEST(Visibility, BatchesCullByChunkAndDrawOnce)
{
    Scene s;
    // Both groups are grids of ten by five: z from -20 to -24 ahead and from 200 to 204 behind.
    std::vector<Mat4> trees;
    for (int i = 0; i < 50; ++i)
        trees.push_back(At({static_cast<float>(i % 10) - 5, 0, -20 - static_cast<float>(i / 10)}));
    for (int i = 0; i < 50; ++i)
        trees.push_back(At({static_cast<float>(i % 10) - 5, 0, 200 + static_cast<float>(i / 10)}));
    const BatchId batch = s.r.CreateBatch(s.box, s.material, trees, {0, false, 16});
    EXPECT_EQ(s.r.BatchInstanceCount(batch), 100);
    EXPECT_GE(s.r.BatchChunkCount(batch), 2);

    s.r.RenderFrame();
    EXPECT_EQ(s.r.Stats().instances, 50);
    EXPECT_EQ(s.r.Stats().drawCalls, 2);  // sky and the batch
    // One triangle for the sky and 12 for each of the 50 trees in view, 601 in all.
    EXPECT_EQ(s.r.Stats().triangles, 1 + 50 * 12);

    Camera c = *s.r.GetCamera(s.camera);
    c.rotation = QuatEuler(0, 180, 0);
    // The second group is 200 m off or more, so turning is not enough; the far clip of 100 has to
    // grow as well.
    c.farClip = 300;
    s.r.SetCamera(s.camera, c);
    s.r.RenderFrame();
    EXPECT_EQ(s.r.Stats().instances, 50);

    c.rotation = QuatEuler(90, 0, 0);  // looking at the empty sky
    s.r.SetCamera(s.camera, c);
    s.r.RenderFrame();
    EXPECT_EQ(s.r.Stats().instances, 0);
    // A batch with no chunk in view costs no draw call, which leaves the sky's.
    EXPECT_EQ(s.r.Stats().drawCalls, 1);

    // Facing the first group again the camera would count 50, so the zero is due to the hidden
    // batch.
    c.rotation = QuatIdentity();
    s.r.SetCamera(s.camera, c);
    s.r.SetBatchVisible(batch, false);
    s.r.RenderFrame();
    EXPECT_EQ(s.r.Stats().instances, 0);

    s.r.SetBatchVisible(batch, true);
    // The new list replaces the old one under the same id. The first seven trees all stand at z
    // -20, in view.
    s.r.SetBatchInstances(batch, std::vector<Mat4>(trees.begin(), trees.begin() + 7));
    s.r.RenderFrame();
    EXPECT_EQ(s.r.Stats().instances, 7);
}

TEST(Visibility, CullingMasksSplitTheWorldAndMapCameras)
{
    Scene s;
    constexpr int MapLayer = 8;
    const MeshRendererId marker = s.r.CreateMeshRenderer(s.box, s.material, At({0, 0, -10}));
    s.r.SetLayer(marker, MapLayer);
    s.r.CreateMeshRenderer(s.box, s.material, At({1, 0, -10}));

    Camera world = *s.r.GetCamera(s.camera);
    world.cullingMask = ~(1u << MapLayer);
    s.r.SetCamera(s.camera, world);
    s.r.RenderFrame();
    EXPECT_EQ(s.r.Stats().instances, 1);

    Camera map;
    map.projection = Projection::Orthographic;
    map.orthographicSize = 30;
    // Pitched straight down from 50 m up, the map camera has both boxes below it, and its default
    // mask admits the marker's layer.
    map.position = {0, 50, 0};
    map.rotation = QuatEuler(-90, 0, 0);
    map.viewport = {0.7f, 0.7f, 0.3f, 0.3f};
    map.clear = ClearMode::Colour;
    map.depth = 5;
    s.r.CreateCamera(map);
    s.r.RenderFrame();
    EXPECT_EQ(s.r.Stats().camerasDrawn, 2);
    EXPECT_EQ(s.r.Stats().instances, 1 + 2);  // the world camera's box, then both on the map
}

}  // namespace
