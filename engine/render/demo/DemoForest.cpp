/*
 * Fills a Renderer with a repeatable forest scene and draws a test overlay on top. Build makes the
 * ground heights first, because trees, rocks, mushrooms and the eye all take their height from
 * them; then come the instance batches, cameras, light, sky, fog and the badge texture. One
 * generator feeds all the scattering in sequence, so adding, removing or moving a draw shifts
 * whatever is placed after it. DrawOverlay uses the badge, so it needs the DemoForest that Build
 * returned.
 */
#include "engine/render/demo/DemoForest.h"

#include <stb_perlin.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Small, repeatable generator so the scene is the same on every run.
struct Random {
    // Must not be 0: shifts and exclusive-ors of zero stay zero, and each draw would then be 0.
    std::uint32_t state;
    // Steps the state, then keeps its top 24 bits and divides by 2^24. A float holds 24 bits
    // exactly, so the result is at least 0 and stays below 1.
    float Next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state >> 8) / 16777216.0f;
    }
    float Range(float a, float b) { return a + (b - a) * Next(); }
};

// A point is scaled first, then tilted about x, turned about y and moved last. The height factor
// runs from 0.9 to 1.1 and comes from the yaw, so it varies the shapes without another draw.
Mat4 Placed(Vec3 at, float yaw, float scale, float tilt = 0)
{
    Mat4 m = glm::translate(Mat4(1), at);
    m = glm::rotate(m, yaw, Vec3(0, 1, 0));
    if (tilt != 0) m = glm::rotate(m, tilt, Vec3(1, 0, 0));
    return glm::scale(m, Vec3(scale, scale * (0.9f + 0.2f * std::fabs(std::sin(yaw * 3.0f))), scale));
}

// The points are radius and height. The stem reaches up to 0.2 and the cap starts at 0.17, so the
// stem's top is hidden inside the cap; both parts end up in one mesh.
MeshData Mushroom(Color cap)
{
    const Vec2 stem[] = {{0, 0}, {0.05f, 0}, {0.05f, 0}, {0.045f, 0.12f}, {0.04f, 0.2f}, {0, 0.2f}};
    const Vec2 top[] = {{0, 0.17f},     {0.14f, 0.17f}, {0.14f, 0.17f}, {0.15f, 0.2f},
                        {0.12f, 0.26f}, {0.06f, 0.3f},  {0, 0.31f}};
    MeshData m = MeshBuilder::Lathe(stem, 10, {0.93f, 0.9f, 0.82f, 1});
    m.Append(MeshBuilder::Lathe(top, 12, cap));
    return m;
}

}  // namespace

DemoForest DemoForest::Build(Renderer& r, const DemoForestOptions& options)
{
    DemoForest f;
    // The product wraps at 32 bits: seed 7 gives 1401181143 and so starts at 1401181144. The + 1
    // keeps seed 0 from starting at state 0.
    Random rng{options.seed * 2654435761u + 1};

    // Terrain: a few octaves of noise over a gentle bowl, so the camera sees hills on the skyline.
    const float cell = 2.5f;
    // One more point than cells: 320 / 2.5 is 128 cells, so 129 points a side, running from -160
    // to 160.
    f.ground.columns = f.ground.rows = static_cast<int>(options.size / cell) + 1;
    f.ground.cellSize = cell;
    f.ground.origin = {-options.size / 2, 0, -options.size / 2};
    f.ground.heights.resize(static_cast<std::size_t>(f.ground.columns) * static_cast<std::size_t>(f.ground.rows));
    for (int z = 0; z < f.ground.rows; ++z)
        for (int x = 0; x < f.ground.columns; ++x) {
            const float wx = f.ground.origin.x + static_cast<float>(x) * cell,
                        wz = f.ground.origin.z + static_cast<float>(z) * cell;
            const float n = stb_perlin_fbm_noise3(wx / 90.0f, 0.3f, wz / 90.0f, 2.0f, 0.5f, 4);
            // Grows with the squared distance from the centre: 0 there, 10 at the middle of a side
            // and 20 in a corner, whatever the size.
            const float bowl = (wx * wx + wz * wz) / (options.size * options.size) * 40.0f;
            f.ground.heights[static_cast<std::size_t>(z * f.ground.columns + x)] = 7.0f * n + bowl;
        }
    TerrainPalette palette;
    palette.low = {0.27f, 0.45f, 0.19f, 1};
    palette.high = {0.47f, 0.56f, 0.26f, 1};
    palette.lowHeight = -4;
    palette.highHeight = 18;
    const MeshId terrain = r.CreateMesh(MeshBuilder::Terrain(f.ground, palette));
    const MaterialId vertexLit = r.CreateMaterial({});
    r.CreateMeshRenderer(terrain, vertexLit);

    TreeStyle pine;
    pine.height = 9;
    pine.radius = 2.3f;
    TreeStyle broad;
    broad.height = 7.5f;
    broad.radius = 2.6f;
    broad.foliage = {0.28f, 0.50f, 0.20f, 1};
    broad.foliageTip = {0.45f, 0.64f, 0.26f, 1};
    const MeshId pineMesh = r.CreateMesh(MeshBuilder::ConiferTree(pine));
    const MeshId broadMesh = r.CreateMesh(MeshBuilder::DeciduousTree(broad, 3));
    const MeshId rockMesh = r.CreateMesh(MeshBuilder::Rock(0.9f, 5, {0.42f, 0.41f, 0.39f, 1}));

    // Trees avoid steep ground and a clearing around the viewpoint.
    std::vector<Mat4> pines, broads, stones;
    const float half = options.size / 2 - 4;
    const Vec2 clearing(0, 0);
    int attempts = 0;
    // The cap of 20 tries per tree, 80000 for 4000 trees, ends the loop when too little ground is
    // suitable. Fewer trees may then stand than were asked for, which is why treeCount is taken
    // from the lists.
    while (static_cast<int>(pines.size() + broads.size()) < options.trees && attempts++ < options.trees * 20) {
        // Draws one statement each, the last argument's first: in one argument list their order is the
        // compiler's, and x86-64 and arm64 differ; this is the order the demo was first made in.
        const float z = rng.Range(-half, half);
        const Vec3 at(rng.Range(-half, half), 0, z);
        // The limit is drawn anew for each try, between 19 and 27, which gives the clearing a
        // ragged edge.
        if (glm::length(Vec2(at.x, at.z) - clearing) < 19 + 8 * rng.Next()) continue;
        // For a unit normal, 0.86 is the cosine of about 31 degrees; steeper ground is refused.
        if (f.ground.NormalAt(at.x, at.z).y < 0.86f) continue;
        const Vec3 p(at.x, f.ground.HeightAt(at.x, at.z) - 0.15f, at.z);
        // The noise changes slowly, so neighbours tend to be alike, and the random 0.25 either way
        // mixes the borders: a kind of 0.1 with a draw of -0.1 gives 0, not above 0.05, so a pine.
        const float kind =
            stb_perlin_noise3(at.x / 60.0f, 2.0f, at.z / 60.0f, 0, 0, 0);  // stands of one kind or the other
        const float scale = rng.Range(0.7f, 1.3f);
        const Mat4 m = Placed(p, rng.Range(0, 6.283f), scale);
        (kind + rng.Range(-0.25f, 0.25f) > 0.05f ? broads : pines).push_back(m);
    }
    // Rocks are tested for neither slope nor clearing, so exactly options.rocks are placed.
    for (int i = 0; i < options.rocks; ++i) {
        const float z = rng.Range(-half, half);
        const Vec3 at(rng.Range(-half, half), 0, z);
        const float tilt = rng.Range(-0.2f, 0.2f);
        const float scale = rng.Range(0.5f, 1.8f);
        stones.push_back(Placed({at.x, f.ground.HeightAt(at.x, at.z) - 0.2f, at.z}, rng.Range(0, 6.283f), scale, tilt));
    }
    f.conifers = r.CreateBatch(pineMesh, vertexLit, pines);
    f.broadleaves = r.CreateBatch(broadMesh, vertexLit, broads);
    f.rocks = r.CreateBatch(rockMesh, vertexLit, stones);
    f.treeCount = static_cast<int>(pines.size() + broads.size());

    // A ring of mushrooms in the clearing, each its own mesh renderer, as pickable ones will be.
    const MeshId red = r.CreateMesh(Mushroom({0.80f, 0.16f, 0.10f, 1}));
    const MeshId brown = r.CreateMesh(Mushroom({0.55f, 0.36f, 0.18f, 1}));
    for (int i = 0; i < 9; ++i) {
        // Nine steps of about 40 degrees; every third mushroom is brown, so three brown and six
        // red.
        const float a = static_cast<float>(i) / 9.0f * 6.283f + 0.3f;
        const Vec3 at(std::cos(a) * 2.6f + 1.5f, 0, std::sin(a) * 2.6f + 5.0f);
        const float s = 1.5f + 0.8f * rng.Next();
        r.CreateMeshRenderer(i % 3 == 0 ? brown : red, vertexLit,
                             Placed({at.x, f.ground.HeightAt(at.x, at.z) - 0.02f, at.z}, a, s));
    }

    Camera view;
    // The eye is 1.7 above the ground and 14 from the centre, inside the 19 that is kept free of
    // trees.
    const float eye = f.ground.HeightAt(0, 14) + 1.7f;
    view.position = {0, eye, 14};
    view.rotation = QuatEuler(-5, 8, 0);
    view.fieldOfView = 60;
    view.farClip = 250;
    f.camera = r.CreateCamera(view);

    Camera map;
    map.enabled = false;
    map.projection = Projection::Orthographic;
    map.orthographicSize = options.size / 2;
    // From a height of 200, the clip planes at 1 and 400 take in ground from 199 down to -200.
    map.position = {0, 200, 0};
    map.rotation = QuatEuler(-90, 0, 0);
    map.nearClip = 1;
    map.farClip = 400;
    map.viewport = {0.74f, 0.60f, 0.24f, 0.37f};
    map.clear = ClearMode::Colour;
    map.clearColour = {0.1f, 0.12f, 0.1f, 1};
    map.depth = 10;
    map.shadows = false;
    map.fog = false;
    f.mapCamera = r.CreateCamera(map);

    DirectionalLight light;
    light.direction = {-0.55f, -0.62f, -0.56f};
    light.intensity = 1.05f;
    f.sun = r.CreateLight(light);
    r.SetSky(Sky::ClearDay());
    // Has to follow SetSky, as does the fog colour below, which is read from the sky in use so
    // that distant ground fades into the horizon. The fog is full at 230, before the view's far
    // clip at 250.
    r.RefreshAmbientFromSky();
    Fog fog;
    fog.enabled = true;
    fog.colour = r.GetSky().horizon;
    fog.start = 30;
    fog.end = 230;
    r.SetFog(fog);

    // A soft round badge: white with an alpha edge, tinted per quad.
    const int n = 64;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(n * n * 4));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float d =
                glm::length(Vec2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f) - Vec2(n / 2.0f)) /
                (n / 2.0f);
            const auto i = static_cast<std::size_t>((y * n + x) * 4);
            pixels[i] = pixels[i + 1] = pixels[i + 2] = 255;
            // Opaque up to 0.875 of the radius, then fading to 0 at the rim: d = 0.9375 gives 0.5
            // and an alpha of 127. The clamp keeps the corners, where d is above 1, at 0.
            pixels[i + 3] = static_cast<std::uint8_t>(std::clamp((1.0f - d) * 8.0f, 0.0f, 1.0f) * 255);
        }
    f.badge = r.CreateTexture(n, n, pixels);
    return f;
}

void DemoForest::DrawOverlay(Renderer& r, int quads) const
{
    if (quads <= 0) return;
    const float W = static_cast<float>(r.OutputWidth()), H = static_cast<float>(r.OutputHeight());
    // Bottom-right take button, a counter panel at the top-left, and the rest as a strip of icons.
    r.DrawQuad2D({W - 150, 40, 110, 110}, {0, 0, 1, 1}, badge, {1.0f, 1.0f, 1.0f, 0.55f});
    if (quads == 1) return;
    r.DrawQuad2D({24, H - 74, 220, 50}, {}, {}, {0.05f, 0.08f, 0.05f, 0.45f});
    // The button and the panel are two of the quads asked for; the rest are icons.
    const int icons = quads - 2;
    r.SetClip2D({30, H - 70, 208, 42});
    for (int i = 0; i < icons; ++i) {
        // 22 columns in 5 rows: icon 25 is in column 3 of row 1, at x 61 and y H - 56. From icon
        // 110 on they land on the same places again, so a large count adds overdraw, not area.
        const float x = 34 + static_cast<float>(i % 22) * 9, y = H - 64 + static_cast<float>(i / 22 % 5) * 8;
        r.DrawQuad2D({x, y, 8, 8}, {0, 0, 1, 1}, badge,
                     {0.95f, 0.75f - 0.02f * static_cast<float>(i % 10), 0.3f, 0.9f});
    }
    r.ResetClip2D();
}
