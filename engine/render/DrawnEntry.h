#pragma once
// One mesh renderer in Graphics::renderer() as a drawing component keeps it: the entry, its shared
// material, and what was last handed over, so that each push sends only what changed.

#include "engine/render/RenderTypes.h"

class DrawnEntry {
public:
    // Creates the entry, or hands over what changed since the last push; false while the renderer
    // refuses to make it (it said why).
    bool Push(MeshId mesh, const Material& material, const Mat4& world, bool castShadows, bool visible, int layer);
    void Hide();     // invisible until the next push says otherwise (a disabled component)
    void Release();  // the entry and the material back; the mesh is its owner's to release
    MeshRendererId Id() const { return id; }

private:
    MeshRendererId id;
    MaterialId materialId;
    Material appliedMaterial;
    Mat4 appliedWorld{1};
    bool appliedShadows = true;
    bool appliedVisible = true;
    int appliedLayer = 0;
};
