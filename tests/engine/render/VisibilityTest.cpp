#include "engine/core/Log.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/RenderMath.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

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

// Copies prepared off the renderer, in cell order with their cells' runs, draw as the same copies
// handed over plainly; runs that do not cover the copies once, cell by cell and in order, are refused
// and the batch keeps what it had.
TEST(Visibility, ABatchTakesCellsPreparedForItAndRefusesRunsThatDoNotFit)
{
    Scene s;
    std::vector<Mat4> trees;
    for (int i = 0; i < 40; ++i)  // ahead and behind, shuffled across four 16 m cells
        trees.push_back(
            At({static_cast<float>((i * 7) % 40) - 20, 0, (i % 2 ? -30.f : 30.f) - static_cast<float>(i % 5)}));
    const BatchId plain = s.r.CreateBatch(s.box, s.material, trees, {0, false, 16});
    s.r.RenderFrame();
    const FrameStats handedPlainly = s.r.Stats();
    s.r.SetBatchVisible(plain, false);

    std::vector<Mat4> copies = trees;
    const Aabb meshBounds = MeshBuilder::Box(Vec3(1)).Bounds();
    std::vector<BatchCellRun> runs = RenderMath::SortIntoCells(copies, meshBounds, 16);
    ASSERT_EQ(static_cast<int>(runs.size()), s.r.BatchChunkCount(plain));
    const BatchId prepared = s.r.CreateBatch(s.box, s.material, {}, {0, false, 16});
    ASSERT_TRUE(s.r.SetBatchCells(prepared, std::vector<Mat4>(copies), std::vector<BatchCellRun>(runs)));
    s.r.RenderFrame();
    EXPECT_EQ(s.r.Stats().instances, handedPlainly.instances);
    EXPECT_EQ(s.r.Stats().drawCalls, handedPlainly.drawCalls);
    EXPECT_EQ(s.r.BatchChunkCount(prepared), static_cast<int>(runs.size()));

    ASSERT_GE(runs.size(), 3u);
    ASSERT_GE(runs[0].count, 2);
    auto spoilt = [&](auto spoil) {
        std::vector<BatchCellRun> bad = runs;
        spoil(bad);
        return bad;
    };
    const struct {
        const char* what;
        std::vector<BatchCellRun> runs;
    } cases[] = {
        {"a copy left out", spoilt([](auto& r) { r.back().count--; })},
        {"a copy in two runs", spoilt([](auto& r) { r[1].first--; })},
        {"a run across two cells", spoilt([](auto& r) {
             r[0].count += r[1].count;
             r.erase(r.begin() + 1);
         })},
        {"a cell in two runs", spoilt([](auto& r) {
             r.insert(r.begin() + 1, {r[0].first + 1, r[0].count - 1, r[0].bounds});
             r[0].count = 1;
         })},
        {"no runs", {}},
    };
    LogCapture log;
    for (const auto& k : cases) {
        EXPECT_FALSE(s.r.SetBatchCells(prepared, std::vector<Mat4>(copies), std::vector<BatchCellRun>(k.runs)))
            << k.what;
        EXPECT_EQ(s.r.BatchInstanceCount(prepared), 40) << k.what;
    }
    EXPECT_EQ(log.Lines().size(), std::size(cases));
}

// Rows of boxes 10, 60 and 150 m ahead, with a quad from 40 m and a lone triangle from 120 m: each row
// is drawn with the mesh its distance calls for, one draw a level, and the preset's detail scale
// moves the distances.
TEST(Visibility, BatchesDrawTheirFartherCellsWithTheirSimplerMeshes)
{
    Scene s;
    Camera c = *s.r.GetCamera(s.camera);
    c.farClip = 400;
    s.r.SetCamera(s.camera, c);
    MeshData one;
    one.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    one.indices = {0, 1, 2};
    const MeshId quad = s.r.CreateMesh(MeshBuilder::Quad(Vec2(1)));
    const MeshId triangle = s.r.CreateMesh(one);
    std::vector<Mat4> boxes;
    for (float z : {-10.f, -60.f, -150.f})
        for (int i = 0; i < 4; ++i) boxes.push_back(At({float(i) - 2, 0, z}));
    BatchOptions options{0, false, 16, {{quad, 40}, {triangle, 120}}};
    s.r.CreateBatch(s.box, s.material, boxes, options);

    const struct {
        float detail;
        int draws;  // besides the sky
        std::int64_t triangles;
    } cases[] = {
        {1, 3, 4 * 12 + 4 * 2 + 4 * 1},
        {0.2f, 2, 4 * 2 + 8 * 1},  // from 8 m and 24 m: the near row is a quad already
        {2, 2, 8 * 12 + 4 * 2},    // from 80 m and 240 m
        {10, 1, 12 * 12},          // from 400 m: all whole
    };
    for (const auto& k : cases) {
        QualitySettings q;
        q.detailDistance = k.detail;
        ASSERT_TRUE(s.r.SetQuality(q));
        s.r.RenderFrame();
        EXPECT_EQ(s.r.Stats().drawCalls, 1 + k.draws) << "detail " << k.detail;
        EXPECT_EQ(s.r.Stats().triangles, 1 + k.triangles) << "detail " << k.detail;
        EXPECT_EQ(s.r.Stats().instances, 12) << "detail " << k.detail;
    }

    // Levels out of order, or without a mesh, make no batch.
    LogCapture log;
    EXPECT_FALSE(s.r.CreateBatch(s.box, s.material, boxes, {0, false, 16, {{quad, 40}, {triangle, 30}}}));
    EXPECT_FALSE(s.r.CreateBatch(s.box, s.material, boxes, {0, false, 16, {{MeshId{9999}, 40}}}));
    EXPECT_EQ(log.Lines().size(), 2u);
}

// A one-metre box stops being drawn where it would be less than about a pixel, and stops casting a
// shadow sooner; a big one at the same place is still drawn. So do a batch's cells.
TEST(Visibility, ThingsTooSmallToSeeFromHereAreNotDrawn)
{
    Scene s;
    Camera c = *s.r.GetCamera(s.camera);
    c.farClip = 1000;
    s.r.SetCamera(s.camera, c);
    const MeshRendererId box = s.r.CreateMeshRenderer(s.box, s.material, At({0, 0, -500}));
    s.r.RenderFrame();
    EXPECT_EQ(s.r.Stats().instances, 1) << "at 500 m";
    s.r.SetWorldMatrix(box, At({0, 0, -700}));
    s.r.RenderFrame();
    EXPECT_EQ(s.r.Stats().instances, 0) << "at 700 m";
    s.r.SetWorldMatrix(box, glm::scale(At({0, 0, -700}), Vec3(20)));
    s.r.RenderFrame();
    EXPECT_EQ(s.r.Stats().instances, 1) << "twenty metres wide at 700 m";
    s.r.SetVisible(box, false);

    // A batch's cell goes by its largest copy: two boxes in one cell at 700 m are dropped together
    // until one of them is large, and a cell at 500 m is drawn.
    const BatchId batch =
        s.r.CreateBatch(s.box, s.material, std::vector<Mat4>{At({0, 0, -700}), At({2, 0, -702})}, {0, false, 32});
    s.r.RenderFrame();
    EXPECT_EQ(s.r.Stats().instances, 0) << "two small ones at 700 m";
    s.r.SetBatchInstances(batch, std::vector<Mat4>{At({0, 0, -700}), glm::scale(At({2, 0, -702}), Vec3(20))});
    s.r.RenderFrame();
    EXPECT_EQ(s.r.Stats().instances, 2) << "one of them twenty metres wide";
    s.r.SetBatchInstances(batch, std::vector<Mat4>{At({0, 0, -500}), At({2, 0, -502})});
    s.r.RenderFrame();
    EXPECT_EQ(s.r.Stats().instances, 2) << "two small ones at 500 m";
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

// Mesh renderers keep their world bounds while they stand still and are culled cell by cell. Each
// change a cache could miss is followed by a frame, and the frame must draw what is in view now:
// a box (12 triangles) in front of the camera and a sphere beside it, both at first in one cell.
TEST(Visibility, CachedBoundsAndCellsFollowEveryChange)
{
    struct Two : Scene {
        MeshId ball = r.CreateMesh(MeshBuilder::Sphere(0.5f, 8, 6));
        MeshRendererId a, b;
        std::int64_t boxTriangles = 12, ballTriangles = 0;
        Two()
        {
            QualitySettings q;
            q.shadows = ShadowQuality::None;
            r.SetQuality(q);
            Camera c = *r.GetCamera(camera);
            c.clear = ClearMode::Colour;
            r.SetCamera(camera, c);
            a = r.CreateMeshRenderer(box, material, At({2, 0, -10}));
            b = r.CreateMeshRenderer(ball, material, At({4, 0, -12}));
            ballTriangles = std::int64_t(r.GetMesh(ball)->TriangleCount());
            r.RenderFrame();  // bounds and cells taken
        }
        std::int64_t Drawn()
        {
            r.RenderFrame();
            return r.Stats().triangles;
        }
    };
    MeshData shifted = MeshBuilder::Box(Vec3(1));
    for (Vec3& p : shifted.positions) p.z += 30;  // behind the camera, wherever the renderer stands
    const MeshData bigger = MeshBuilder::Sphere(0.5f, 16, 10);

    const struct {
        const char* name;
        std::function<void(Two&)> change;
        std::function<std::int64_t(const Two&)> drawn;  // triangles drawn after it
    } cases[] = {
        {"nothing changed", [](Two&) {}, [](const Two& t) { return t.boxTriangles + t.ballTriangles; }},
        {"moved out of view into another cell",
         [](Two& t) {
             t.r.SetWorldMatrix(t.a, At({2, 0, 40}));
         },
         [](const Two& t) { return t.ballTriangles; }},
        {"moved into view from another cell",
         [](Two& t) {
             t.r.SetWorldMatrix(t.a, At({2, 0, 40}));
             t.r.RenderFrame();
             t.r.SetWorldMatrix(t.a, At({-3, 0, -10}));
         },
         [](const Two& t) { return t.boxTriangles + t.ballTriangles; }},
        {"moved within its cell from above the view into it",
         [](Two& t) {
             t.r.SetWorldMatrix(t.a, At({-3, 60, -10}));
             t.r.SetWorldMatrix(t.b, At({-5, 60, -12}));
             t.r.RenderFrame();  // both in the next cell, whose bounds lie high above the view
             t.r.SetWorldMatrix(t.a, At({-3, 0, -10}));
         },
         [](const Two& t) { return t.boxTriangles; }},
        {"its mesh changed to lie behind the camera", [&](Two& t) { t.r.UpdateMesh(t.box, shifted); },
         [](const Two& t) { return t.ballTriangles; }},
        {"its mesh changed to a finer one", [&](Two& t) { t.r.UpdateMesh(t.ball, bigger); },
         [&](const Two& t) { return t.boxTriangles + std::int64_t(bigger.TriangleCount()); }},
        {"hidden", [](Two& t) { t.r.SetVisible(t.a, false); }, [](const Two& t) { return t.ballTriangles; }},
        {"hidden and shown again",
         [](Two& t) {
             t.r.SetVisible(t.a, false);
             t.r.RenderFrame();
             t.r.SetVisible(t.a, true);
         },
         [](const Two& t) { return t.boxTriangles + t.ballTriangles; }},
        {"destroyed", [](Two& t) { t.r.DestroyMeshRenderer(t.a); }, [](const Two& t) { return t.ballTriangles; }},
        {"its cell-mate moved out, it stayed",
         [](Two& t) {
             t.r.SetWorldMatrix(t.a, At({2, 0, 40}));
             t.r.RenderFrame();  // the cell takes its bounds again from the sphere alone
             t.r.SetWorldMatrix(t.a, At({2, 0, 41}));
         },
         [](const Two& t) { return t.ballTriangles; }},
        {"a new renderer in a cell of its own",
         [](Two& t) {
             t.r.CreateMeshRenderer(t.box, t.material, At({-40, 0, -60}));
         },
         [](const Two& t) { return 2 * t.boxTriangles + t.ballTriangles; }},
    };
    for (const auto& c : cases) {
        Two t;
        ASSERT_EQ(t.r.Stats().triangles, t.boxTriangles + t.ballTriangles);
        c.change(t);
        EXPECT_EQ(t.Drawn(), c.drawn(t)) << c.name;
        // The query answers from the same bounds: the box is seen exactly when it is drawn.
        const bool boxDrawn = c.drawn(t) != t.ballTriangles && c.drawn(t) != std::int64_t(bigger.TriangleCount());
        EXPECT_EQ(t.r.IsVisibleToCamera(t.a, t.camera), boxDrawn) << c.name;
    }
}

// Streaks are drawn from their numbers: one blended draw of two triangles a drop while their box is in
// view and they are shown, none otherwise; their bounds hold the box and a streak's reach.
TEST(Visibility, StreaksDrawFromTheirNumbers)
{
    Scene s;
    QualitySettings q;
    q.shadows = ShadowQuality::None;
    s.r.SetQuality(q);
    s.r.RenderFrame();
    const FrameStats without = s.r.Stats();
    StreakField f;
    f.count = 300;
    f.centre = {0, 0, -20};
    const StreaksId id = s.r.CreateStreaks(f);
    ASSERT_TRUE(id);
    s.r.RenderFrame();
    EXPECT_EQ(s.r.Stats().drawCalls, without.drawCalls + 1);
    EXPECT_EQ(s.r.Stats().triangles, without.triangles + 600);
    EXPECT_EQ(s.r.Stats().shadowDrawCalls, 0);
    const Aabb b = f.Bounds();
    EXPECT_LE(b.min.x, -15 - f.length);
    EXPECT_GE(b.max.y, 8 + f.length);
    for (int i = 0; i < f.count; ++i) {
        const Vec3 d = glm::abs(f.Drop(i) - f.centre);
        ASSERT_TRUE(d.x <= 15.001f && d.y <= 8.001f && d.z <= 15.001f) << i;
    }

    const struct {
        const char* name;
        std::function<void(StreakField&)> change;
        int draws;
    } cases[] = {
        {"hidden", [](StreakField& g) { g.visible = false; }, 0},
        {"no drops", [](StreakField& g) { g.count = 0; }, 0},
        {"behind the camera",
         [](StreakField& g) {
             g.centre = {0, 0, 40};
         },
         0},
        {"on a layer the camera does not show", [](StreakField& g) { g.layer = 31; }, 0},
        {"later and elsewhere in view",
         [](StreakField& g) {
             g.time = 100, g.centre = {5, 1, -25};
         },
         1},
    };
    Camera c = *s.r.GetCamera(s.camera);
    c.cullingMask = ~(1u << 31);
    s.r.SetCamera(s.camera, c);
    for (const auto& k : cases) {
        StreakField g = f;
        k.change(g);
        ASSERT_TRUE(s.r.SetStreaks(id, g)) << k.name;
        s.r.RenderFrame();
        EXPECT_EQ(s.r.Stats().drawCalls - without.drawCalls, k.draws) << k.name;
    }
    StreakField tooMany = f;
    tooMany.count = 100001;
    EXPECT_FALSE(s.r.SetStreaks(id, tooMany));
    EXPECT_EQ(s.r.GetStreaks(id)->count, f.count) << "a refused field leaves the last one";
    s.r.DestroyStreaks(id);
    s.r.RenderFrame();
    EXPECT_EQ(s.r.Stats().drawCalls, without.drawCalls);
}
