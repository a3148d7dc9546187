/*
 * Keeps one mesh renderer in step with its component. Push creates the entry if there is none and
 * otherwise sends just the values that differ from the applied ones; Hide and Release record what
 * they did, so that the next Push compares against the entry's real state.
 */
#include "engine/render/DrawnEntry.h"

#include "engine/render/Graphics.h"
#include "engine/render/MeshAsset.h"

bool DrawnEntry::Push(MeshId mesh, const Material& material, const Mat4& world, bool castShadows, bool visible,
                      int layer)
{
    Renderer& r = Graphics::renderer();
    if (!materialId || !SameMaterial(material, appliedMaterial)) {
        const MaterialId old = materialId;
        // The new material is acquired before the old one is released, and the entry is switched
        // over in between, so it does not point at a released material.
        materialId = Graphics::AcquireMaterial(material);
        appliedMaterial = material;
        if (id) r.SetMeshRendererMaterial(id, materialId);
        if (old) Graphics::ReleaseMaterial(old);
    }
    if (!id) {
        id = r.CreateMeshRenderer(mesh, materialId, world);
        if (!id) return false;
        r.SetCastShadows(id, castShadows);
        r.SetVisible(id, visible);
        r.SetLayer(id, layer);
    } else {
        if (world != appliedWorld) r.SetWorldMatrix(id, world);
        if (castShadows != appliedShadows) r.SetCastShadows(id, castShadows);
        if (visible != appliedVisible) r.SetVisible(id, visible);
        if (layer != appliedLayer) r.SetLayer(id, layer);
    }
    appliedWorld = world;
    appliedShadows = castShadows;
    appliedVisible = visible;
    appliedLayer = layer;
    return true;
}

void DrawnEntry::Hide()
{
    if (id && Graphics::Installed()) {
        Graphics::renderer().SetVisible(id, false);
        appliedVisible = false;
    }
}

void DrawnEntry::Release()
{
    if (Graphics::Installed()) {
        if (id) Graphics::renderer().DestroyMeshRenderer(id);
        if (materialId) Graphics::ReleaseMaterial(materialId);
    }
    id = {};
    materialId = {};
}
