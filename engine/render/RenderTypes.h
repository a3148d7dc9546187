#pragma once
// Plain values the render server takes and gives: handles, rectangles, cameras, the sun, sky, fog,
// quality and post-processing settings, materials and the frame's statistics.

#include "engine/core/Math.h"
#include "engine/render/MeshData.h"

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

// A typed handle into the render server; 0 is "none".
template <typename Tag>
struct Handle {
    std::uint32_t value = 0;
    explicit operator bool() const { return value != 0; }
    friend bool operator==(Handle, Handle) = default;
    friend auto operator<=>(Handle, Handle) = default;
};

using MeshId = Handle<struct MeshTag>;
using TextureId = Handle<struct TextureTag>;
using MaterialId = Handle<struct MaterialTag>;
using MeshRendererId = Handle<struct MeshRendererTag>;
using BatchId = Handle<struct BatchTag>;
using CameraId = Handle<struct CameraTag>;
using LightId = Handle<struct LightTag>;
using StreaksId = Handle<struct StreaksTag>;

// A rectangle: x, y is the bottom-left corner (pixels, or 0..1 for viewports), w, h the size.
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

enum class Projection { Perspective, Orthographic };
enum class ClearMode { Sky, Colour, DepthOnly, Nothing };

// A view into the world. It looks along its local -Z with +Y up and +X to the right.
struct Camera {
    bool enabled = true;
    Vec3 position{0, 0, 0};
    Quat rotation = QuatIdentity();
    Projection projection = Projection::Perspective;
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000;
    float orthographicSize = 5;  // half the view's height in world units
    Rect viewport{0, 0, 1, 1};   // fraction of the output, from the bottom-left
    ClearMode clear = ClearMode::Sky;
    Color clearColour{0.19f, 0.30f, 0.47f, 1};
    int depth = 0;                    // lower depths draw first; later ones draw over them
    std::uint32_t cullingMask = ~0u;  // bit n set: renderers on layer n are drawn
    bool shadows = true;              // receive the sun's shadows; the first such camera also frames them
    bool fog = true;                  // apply the scene's fog (a top-down map camera turns it off)
};

enum class ShadowMode { None, Hard };

// The sun: a directional light. Only the first enabled light (lowest id) lights and shadows the scene.
struct DirectionalLight {
    bool enabled = true;
    Vec3 direction{-0.4f, -0.8f, -0.45f};  // the way the light travels
    Color colour{1.0f, 0.96f, 0.88f, 1};
    float intensity = 1;
    ShadowMode shadows = ShadowMode::Hard;
};

// Hemisphere ambient light: faces turned up get `sky`, faces turned down get `ground`.
struct Ambient {
    Color sky{0.45f, 0.50f, 0.58f, 1};
    Color ground{0.28f, 0.26f, 0.22f, 1};
};

// A procedural gradient sky with a sun disc placed along the sun light.
struct Sky {
    Color zenith{0.22f, 0.45f, 0.80f, 1};
    Color horizon{0.70f, 0.82f, 0.92f, 1};
    Color ground{0.36f, 0.38f, 0.36f, 1};  // below the horizon
    Color sunColour{1.0f, 0.95f, 0.80f, 1};
    float sunSize = 2.5f;   // angular radius of the disc, degrees; 0 hides it
    float sunGlow = 0.35f;  // strength of the halo around the disc
    Color cloudColour{0.97f, 0.97f, 0.98f, 1};
    float cloudCover = 0;  // share of the sky under cloud: 0 clear, 1 a closed deck
    float sunShadow = 1;   // how dark the sun's shadows fall: 1 full, 0 none (a deck scatters the sun)

    static Sky ClearDay();
    static Sky Cloudy();
    static Sky Overcast();
    static Sky Rain();
    static Sky Evening();
};

// Linear distance fog, measured from the camera.
struct Fog {
    bool enabled = false;
    Color colour{0.70f, 0.82f, 0.92f, 1};
    float start = 30;
    float end = 200;
};

enum class ShadowQuality { None, Hard };

// The device-dependent knobs a graphics preset turns.
struct QualitySettings {
    int antiAliasing = 0;  // samples: 0, 2 or 4
    ShadowQuality shadows = ShadowQuality::Hard;
    int shadowResolution = 1024;    // 512, 1024 or 2048 texels square
    float shadowDistance = 50;      // how far from the camera shadows reach
    float detailDistance = 1;       // scales every batch's level-of-detail distances (below 1: simpler sooner)
    float smallestDrawn = 0.0015f;  // a mesh renderer under this share of its distance across is not drawn
};

// Full-screen colour grading and vignette over the 3D cameras (not over the 2D overlay).
struct PostProcess {
    bool enabled = false;
    float contrast = 1;      // 1 leaves it, above 1 steepens around mid-grey
    float saturation = 1;    // 0 grey, 1 unchanged
    Color tint{1, 1, 1, 1};  // multiplies the picture
    float vignette = 0;      // 0 none, 1 black corners
};

// How a surface is shaded. The final colour is colour x vertex colour x texture, lit or not.
struct Material {
    Color colour{1, 1, 1, 1};
    TextureId texture;  // none: white
    bool lit = true;
    bool vertexColour = true;
    bool alphaBlend = false;  // drawn after opaque surfaces, far to near, without depth writes
    bool doubleSided = false;
    bool receiveShadows = true;
    // The forest floor: the renderer's ground textures laid by world place and blended by slope and by
    // the mesh's uvs (forest density, road nearness), tinted by the vertex colour; `texture` is unused.
    bool ground = false;
};

// A batch copy's matrix may carry a tint in its bottom row (which an affine placement leaves at
// 0 0 0 1): the copy's colours are multiplied by 1 + tint, channel by channel. Set it on the matrix
// as the renderer takes it (after any change of space).
inline Mat4 WithTint(Mat4 m, Vec3 tint)
{
    m[0][3] = tint.r, m[1][3] = tint.g, m[2][3] = tint.b;
    return m;
}

// The culling cell of a batch copy (in renderer space) for a batch of chunkSize-wide cells: rows
// along z, then columns along x. A batch keeps its copies in this order; copies handed over in it
// are not sorted again.
inline std::pair<long, long> BatchCell(const Mat4& m, float chunkSize)
{
    return {static_cast<long>(std::floor(m[3].z / chunkSize)), static_cast<long>(std::floor(m[3].x / chunkSize))};
}

// The copies of an instanced batch in one culling cell: a run of the batch's array, the bounds of
// its mesh round each copy in it, and how large the largest of them is.
struct BatchCellRun {
    int first = 0, count = 0;
    Aabb bounds;
    float reach = 0;  // half the diagonal of the largest copy's bounds: below about a pixel, the cell is not drawn
};

// A simpler mesh an instanced batch draws its farther cells with.
struct BatchLod {
    MeshId mesh;
    float distance = 0;  // from the viewpoint to a cell's nearest point, from which the cell is drawn with it
};

// Options of an instanced batch.
struct BatchOptions {
    int layer = 0;  // 0..31, matched against camera culling masks
    bool castShadows = true;
    float chunkSize = 32;        // instances are culled in square cells of this many world units
    std::vector<BatchLod> lods;  // nearest first, each farther than the one before; the batch's own mesh nearer
};

// What one RenderFrame() drew. The null renderer counts exactly what the GL renderer issues.
struct FrameStats {
    int drawCalls = 0;           // every draw, in every pass (shadow, sky, scene, post, overlay)
    int shadowDrawCalls = 0;     // of which in the shadow pass
    std::int64_t triangles = 0;  // triangles submitted, all passes
    std::int64_t instances = 0;  // objects drawn: a mesh renderer is one, a batch its visible instances
    int camerasDrawn = 0;
    int quads2D = 0;  // overlay quads drawn (fully clipped ones are dropped)
};
