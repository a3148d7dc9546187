/*
 * Builds a ground mesh from terrain data and a palette, and feeds it to the base renderer.
 * MeshToDraw and MeshPending both go through Prepare, which compares the present inputs with those
 * of the last build, starts a new build on a difference and collects it through a single future. A
 * collected build leaves two things: an empty mesh in built that stands for it, and the real
 * vertices, which TakeMeshInRendererSpace moves out. The list of enabled renderers and its change
 * counter are static, so all instances share them.
 */
#include "engine/render/TerrainRenderer.h"

#include "engine/core/Background.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/GroundTexture.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/RenderSpace.h"

#include <algorithm>
#include <chrono>

void TerrainRenderer::Describe(TypeInfo<TerrainRenderer>& t)
{
    // material and castShadows are inherited, so their member pointers carry a base class's type;
    // spelling out the field type lets them convert.
    t.Field("terrainData", &TerrainRenderer::terrainData)
        .Field<Material>("material", &TerrainRenderer::material)
        .Field<bool>("castShadows", &TerrainRenderer::castShadows)
        .Field("lowColour", &TerrainRenderer::lowColour)
        .Field("highColour", &TerrainRenderer::highColour)
        .Field("rockColour", &TerrainRenderer::rockColour)
        .Field("lowHeight", &TerrainRenderer::lowHeight)
        .Field("highHeight", &TerrainRenderer::highHeight)
        .Field("rockSlope", &TerrainRenderer::rockSlope)
        .Field("groundTextures", &TerrainRenderer::groundTextures);
}

void TerrainRenderer::OnEnable()
{
    enabled.emplace_back(this);
    ++changes;
    MeshRenderer::OnEnable();
}

void TerrainRenderer::OnDisable()
{
    // Empty references go out in the same sweep, so the list does not gather dead entries.
    std::erase_if(enabled, [this](const Ref<TerrainRenderer>& r) { return !r || r.Get() == this; });
    ++changes;
    MeshRenderer::OnDisable();
}

// Rebuilt only when the data or the palette changes; the last mesh is drawn until the new one is made.
void TerrainRenderer::Prepare(bool finish)
{
    // Set on each call and left out of the comparison below, so switching groundTextures needs no
    // new mesh.
    material.ground = groundTextures;
    const Vec3 palette[4] = {{lowColour.r, lowColour.g, lowColour.b},
                             {highColour.r, highColour.g, highColour.b},
                             {rockColour.r, rockColour.g, rockColour.b},
                             {lowHeight, highHeight, rockSlope}};
    // The data is compared by pointer: heights edited inside the same TerrainData start no build.
    if (terrainData != builtFrom || !std::equal(palette, palette + 4, builtPalette) || hidden != builtHidden) {
        building = {};  // a stale build is dropped
        builtFrom = terrainData;
        std::copy(palette, palette + 4, builtPalette);
        builtHidden = hidden;
        builtInRendererSpace.reset();
        // A grid under 2 x 2 points has no cell. The inputs were recorded above, so later calls do
        // not come back here until one changes.
        if (!terrainData || terrainData->rows < 2 || terrainData->cols < 2) {
            built.reset();
            return;
        }
        const Scene* scene = gameObject().GetScene();
        const bool loading = scene && scene->takingIn;
        // The worker works from copies, so a change to the data meanwhile cannot tear its mesh.
        if (loading) {
            Heightfield field = Field();
            TerrainPalette p = Palette();
            building = Background::Run([field = std::move(field), p] {
                GroundTexture::Default();  // made here, off the frame, before the first ground is drawn
                return std::make_shared<MeshData>(RenderSpace::Mesh(MeshBuilder::Terrain(field, p)));
            });
        } else {
            // A deferred future runs inside get() on this thread and never reports ready, so
            // without finish = true the check below would not collect it.
            building = std::async(std::launch::deferred, [this] { return Build(); });
            finish = true;
        }
    }
    if (!building.valid()) return;
    if (finish || building.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        // get() leaves the future invalid, which is how MeshPending sees that nothing is
        // outstanding.
        builtInRendererSpace = building.get();
        built = std::make_shared<const MeshData>();
        if (builtInRendererSpace && builtInRendererSpace->indices.empty()) {  // every cell hidden
            builtInRendererSpace.reset();
            built.reset();
        }
    }
}

void TerrainRenderer::Hide(Vec4 area) { hidden.push_back(area); }

// Takes out one exactly equal rectangle and ignores an unknown one; an area hidden twice needs two
// calls.
void TerrainRenderer::Show(Vec4 area)
{
    auto it = std::find(hidden.begin(), hidden.end(), area);
    if (it != hidden.end()) hidden.erase(it);
}

// Needs terrainData set: Prepare and TakeMeshInRendererSpace test it before coming here.
Heightfield TerrainRenderer::Field() const
{
    Heightfield field;
    field.columns = terrainData->cols;
    field.rows = terrainData->rows;
    field.cellSize = terrainData->cellSize;
    field.origin = terrainData->origin;
    field.heights = terrainData->heights;
    field.holes = hidden;
    // Cover holds two values per height, so height 3 reads entries 6 and 7, and 51 becomes 0.2.
    // With any other size the field's cover stays empty.
    if (terrainData->cover.size() == terrainData->heights.size() * 2) {
        field.cover.resize(terrainData->heights.size());
        for (std::size_t i = 0; i < field.cover.size(); ++i)
            field.cover[i] = Vec2(terrainData->cover[i * 2], terrainData->cover[i * 2 + 1]) / 255.0f;
    }
    return field;
}

TerrainPalette TerrainRenderer::Palette() const
{
    TerrainPalette p;
    p.low = lowColour;
    p.high = highColour;
    p.rock = rockColour;
    p.lowHeight = lowHeight;
    p.highHeight = highHeight;
    p.rockSlope = rockSlope;
    return p;
}

std::shared_ptr<MeshData> TerrainRenderer::Build() const
{
    return std::make_shared<MeshData>(RenderSpace::Mesh(MeshBuilder::Terrain(Field(), Palette())));
}

// Handed over once; asked again for the same build (its renderer entry was made anew), it is made again.
std::shared_ptr<MeshData> TerrainRenderer::TakeMeshInRendererSpace()
{
    if (!builtInRendererSpace && built && terrainData) return Build();
    return std::move(builtInRendererSpace);
}

std::size_t TerrainRenderer::MeshVerticesHeld() const
{
    return (built ? built->positions.size() : 0) + (builtInRendererSpace ? builtInRendererSpace->positions.size() : 0);
}

// With finish set this waits for the worker and returns false.
bool TerrainRenderer::MeshPending(bool finish)
{
    Prepare(finish);
    return building.valid();
}

std::shared_ptr<const MeshData> TerrainRenderer::MeshToDraw()
{
    Prepare(false);
    return built;
}
