#pragma once
// Draws a terrain's heights as a smooth mesh coloured by height and slope and laid with the forest
// floor's ground textures (blended by slope, by the data's forest density and road nearness), in its object's space:
// keep the object at the origin, unturned, for the data's world coordinates to hold. While its scene
// is still loading the mesh is built on a worker thread (the loader waits for it before the scene is
// done); otherwise it is built when first drawn. The mesh is made straight in renderer space and
// handed to the renderer, which keeps the one copy: nothing here holds it once drawn (collision and
// height queries read the TerrainData's heights).

#include "engine/data/TerrainData.h"
#include "engine/render/MeshBuilder.h"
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
    float rockSlope = 35;        // degrees
    bool groundTextures = true;  // lay the ground textures over the colours (false: the colours alone)

    static void Describe(TypeInfo<TerrainRenderer>& t);
    std::size_t MeshVerticesHeld() const;  // of its mesh kept here: 0 once the renderer has it
    // Bumped each time any terrain renderer is enabled or disabled: what watches the ground drawn
    // round the view looks again only when it has changed.
    static std::uint64_t Changes() { return changes; }
    // Those enabled now, in the order they were enabled: a look round the ground without a search
    // of every object.
    static const std::vector<Ref<TerrainRenderer>>& Enabled() { return enabled; }

    // Squares of the ground left out while another ground is drawn over them: world x, z rectangles
    // (x0, z0, x1, z1); a cell whose middle is in one is not drawn. The mesh is made again at once, so
    // the frame that draws the other ground is the first without these cells. Each Hide is undone by
    // one Show of the same rectangle; with every cell hidden nothing is drawn.
    void Hide(Vec4 area);
    void Show(Vec4 area);
    const std::vector<Vec4>& Hidden() const { return hidden; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    std::shared_ptr<const MeshData> MeshToDraw() override;
    bool MeshPending(bool finish) override;
    std::shared_ptr<MeshData> TakeMeshInRendererSpace() override;

private:
    void Prepare(bool finish);

    std::shared_ptr<MeshData> Build() const;  // from the data and palette now, in renderer space
    Heightfield Field() const;
    TerrainPalette Palette() const;

    // What the drawing side shares meshes by: one token per build, carrying no vertices of its own.
    std::shared_ptr<const MeshData> built;
    std::shared_ptr<MeshData> builtInRendererSpace;  // until the renderer takes it
    std::future<std::shared_ptr<MeshData>> building;
    std::shared_ptr<TerrainData> builtFrom;
    Vec3 builtPalette[4];
    std::vector<Vec4> hidden, builtHidden;
    static inline std::uint64_t changes = 0;
    static inline std::vector<Ref<TerrainRenderer>> enabled;
};
