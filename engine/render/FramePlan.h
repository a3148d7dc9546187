#pragma once
// One frame's work, decided by the Renderer base before any backend runs it: which passes, which
// draws, which instances. The GL renderer executes it draw for draw; the null renderer only counts it.

#include "engine/render/RenderTypes.h"

#include <cmath>
#include <vector>

// A run of consecutive instances in a batch's chunk-sorted instance array.
struct InstanceRange {
    int first = 0;
    int count = 0;
};

// One draw: a mesh renderer (its world matrix), the visible chunks of an instanced batch, or a field
// of falling streaks.
struct DrawItem {
    MeshId mesh;
    MaterialId material;
    BatchId batch;       // none for a mesh renderer
    StreaksId streaks;   // a field of streaks: no mesh, no material
    Mat4 world{1};       // a mesh renderer's matrix
    int firstRange = 0;  // a batch's ranges in FramePlan::ranges
    int rangeCount = 0;
    int instances = 1;
    float distance = 0;  // camera to bounds centre, for far-to-near blending
};

struct CameraPass {
    CameraId id;
    Camera camera;
    Rect pixelRect;
    Mat4 view{1};
    Mat4 projection{1};
    bool drawSky = false;
    bool receiveShadows = false;
    std::vector<DrawItem> opaque;   // sorted by material, then mesh
    std::vector<DrawItem> blended;  // sorted far to near
};

struct ShadowPass {
    bool active = false;
    int resolution = 0;
    float texel = 0;  // world units per shadow-map texel
    float reach = 0;  // distance from the framing camera where shadows have faded out
    Mat4 lightViewProjection{1};
    std::vector<DrawItem> casters;
};

struct Quad2D {
    Rect rect;
    Rect uv;  // (0, 0) is the top-left of the texture's picture
    Color colour;
    Rect clip;           // output pixels; the quad is cut to it (a turned one is kept whole)
    TextureId texture;   // none: a plain coloured quad
    float rotation = 0;  // radians, clockwise as seen, about pivot (output pixels)
    Vec2 pivot{0};

    // A point of the quad where the turn takes it; clockwise as seen is a negative turn with y up.
    Vec2 Turned(Vec2 p) const
    {
        const float c = std::cos(rotation), s = std::sin(rotation);
        const Vec2 d = p - pivot;
        return pivot + Vec2(d.x * c + d.y * s, -d.x * s + d.y * c);
    }
};

// Consecutive quads drawn in one call: they share a texture, or have none.
struct OverlayRun {
    TextureId texture;
    int firstQuad = 0;
    int quadCount = 0;
};

struct FramePlan {
    int outputWidth = 0;
    int outputHeight = 0;
    int antiAliasing = 0;
    bool sun = false;  // false: no directional light this frame
    DirectionalLight light;
    Ambient ambient;
    Sky sky;
    Fog fog;
    PostProcess post;  // enabled only when there is a 3D picture to grade
    ShadowPass shadow;
    std::vector<CameraPass> cameras;  // in drawing order
    std::vector<InstanceRange> ranges;
    std::vector<Quad2D> quads;
    std::vector<OverlayRun> overlay;
    FrameStats stats;
};
