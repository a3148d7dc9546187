#pragma once
// Draws a terrain's heights as a flat-shaded mesh coloured by height and slope, in its object's space:
// keep the object at the origin, unturned, for the data's world coordinates to hold. While its scene
// is still loading the mesh is built on a worker thread (the loader waits for it before the scene is
// done); otherwise it is built when first drawn.

#include "engine/data/TerrainData.h"
#include "engine/render/MeshRenderer.h"

#include <future>

class TerrainRenderer : public MeshRenderer {
public:
    std::shared_ptr<TerrainData> terrainData;  // by name in data: "piece_0_0" reads terrain/piece_0_0.terrain
    Color lowColour{0.27f, 0.45f, 0.19f, 1};   // ground at or below lowHeight
    Color highColour{0.47f, 0.56f, 0.26f, 1};  // ground at or above highHeight
    Color rockColour{0.47f, 0.44f, 0.40f, 1};  // faces steeper than rockSlope
    float lowHeight = -4;
    float highHeight = 18;
    float rockSlope = 35;  // degrees

    static void Describe(TypeInfo<TerrainRenderer>& t);

protected:
    std::shared_ptr<const MeshData> MeshToDraw() override;
    bool MeshPending(bool finish) override;
    std::shared_ptr<MeshData> TakeMeshInRendererSpace() override;

private:
    void Prepare(bool finish);

    struct Built {
        std::shared_ptr<const MeshData> local;
        std::shared_ptr<MeshData> inRendererSpace;  // made beside it on the worker
    };
    std::shared_ptr<const MeshData> built;
    std::shared_ptr<MeshData> builtInRendererSpace;
    std::future<Built> building;
    std::shared_ptr<TerrainData> builtFrom;
    Vec3 builtPalette[4];
};
