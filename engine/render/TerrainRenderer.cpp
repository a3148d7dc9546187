#include "engine/render/TerrainRenderer.h"

#include "engine/core/FieldCodecs.h"
#include "engine/render/MeshBuilder.h"

void TerrainRenderer::Describe(TypeInfo<TerrainRenderer>& t)
{
    t.Field("terrainData", &TerrainRenderer::terrainData)
        .Field<Material>("material", &TerrainRenderer::material)
        .Field<bool>("castShadows", &TerrainRenderer::castShadows)
        .Field("lowColour", &TerrainRenderer::lowColour)
        .Field("highColour", &TerrainRenderer::highColour)
        .Field("rockColour", &TerrainRenderer::rockColour)
        .Field("lowHeight", &TerrainRenderer::lowHeight)
        .Field("highHeight", &TerrainRenderer::highHeight)
        .Field("rockSlope", &TerrainRenderer::rockSlope);
}

// Rebuilt only when the data or the palette changes.
std::shared_ptr<const MeshData> TerrainRenderer::MeshToDraw()
{
    const Vec3 palette[4] = {{lowColour.r, lowColour.g, lowColour.b},
                             {highColour.r, highColour.g, highColour.b},
                             {rockColour.r, rockColour.g, rockColour.b},
                             {lowHeight, highHeight, rockSlope}};
    if (terrainData == builtFrom && std::equal(palette, palette + 4, builtPalette)) return built;
    builtFrom = terrainData;
    std::copy(palette, palette + 4, builtPalette);
    built.reset();
    if (!terrainData || terrainData->rows < 2 || terrainData->cols < 2) return built;
    Heightfield field;
    field.columns = terrainData->cols;
    field.rows = terrainData->rows;
    field.cellSize = terrainData->cellSize;
    field.origin = terrainData->origin;
    field.heights = terrainData->heights;
    TerrainPalette p;
    p.low = lowColour;
    p.high = highColour;
    p.rock = rockColour;
    p.lowHeight = lowHeight;
    p.highHeight = highHeight;
    p.rockSlope = rockSlope;
    built = std::make_shared<const MeshData>(MeshBuilder::Terrain(field, p));
    return built;
}
