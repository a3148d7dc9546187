#pragma once
// A low-poly forest scene on the render server, shared by the demo and the render benchmark:
// rolling terrain, instanced conifers, broadleaf trees and rocks, a few lathe mushrooms, sun, sky, fog.

#include "engine/render/MeshBuilder.h"
#include "engine/render/Renderer.h"

#include <cstdint>

struct DemoForestOptions {
    int trees = 4000;
    int rocks = 300;
    float size = 320;  // metres along each side of the terrain
    std::uint32_t seed = 7;
};

struct DemoForest {
    Heightfield ground;
    CameraId camera;     // the player's view
    CameraId mapCamera;  // top-down, in a corner; disabled until asked for
    LightId sun;
    TextureId badge;  // a round RGBA picture for overlay quads
    BatchId conifers, broadleaves, rocks;
    int treeCount = 0;

    static DemoForest Build(Renderer& renderer, const DemoForestOptions& options = {});
    void DrawOverlay(Renderer& renderer, int quads) const;  // a HUD-like panel made of that many quads
};
