#include "engine/render/MeshRenderer.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSpace.h"

void MeshRenderer::Describe(TypeInfo<MeshRenderer>& t)
{
    t.Field("mesh", &MeshRenderer::mesh)
        .Field("material", &MeshRenderer::material)
        .Field("castShadows", &MeshRenderer::castShadows);
}

void MeshRenderer::Sync()
{
    std::shared_ptr<const MeshData> want = MeshToDraw();
    if (want != drawn) {
        Release();
        drawn = want;
        if (drawn) meshId = Graphics::AcquireMesh(drawn, TakeMeshInRendererSpace().get());
    }
    if (!meshId) return;  // nothing to draw, or a mesh the renderer refused (it said why)
    Renderer& r = Graphics::renderer();
    if (!materialId || !SameMaterial(material, appliedMaterial)) {
        const MaterialId old = materialId;
        materialId = Graphics::AcquireMaterial(material);
        appliedMaterial = material;
        if (id) r.SetMeshRendererMaterial(id, materialId);
        if (old) Graphics::ReleaseMaterial(old);
    }
    const Mat4 world = RenderSpace::Matrix(transform().LocalToWorld());
    const bool visible = IsActiveAndEnabled();
    const int layer = gameObject().layer;
    if (!id) {
        id = r.CreateMeshRenderer(meshId, materialId, world);
        if (!id) return;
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
}

void MeshRenderer::Release()
{
    if (Graphics::Installed()) {
        if (id) Graphics::renderer().DestroyMeshRenderer(id);
        if (meshId) Graphics::ReleaseMesh(meshId);
        if (materialId) Graphics::ReleaseMaterial(materialId);
    }
    id = {};
    meshId = {};
    materialId = {};
    drawn.reset();
}

bool MeshRenderer::isVisible()
{
    if (!IsActiveAndEnabled()) return false;
    Graphics::SyncCameras();
    Sync();
    return id && Graphics::renderer().IsVisibleToAnyCamera(id);
}

void MeshRenderer::OnEnable() { Graphics::Add(this); }

void MeshRenderer::OnDisable()
{
    Graphics::Remove(this);
    if (id && Graphics::Installed()) {
        Graphics::renderer().SetVisible(id, false);
        appliedVisible = false;
    }
}

void MeshRenderer::OnDestroy() { Release(); }
