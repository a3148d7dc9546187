/*
 * Keeps one renderer entry in step with the component's mesh, material and transform. Sync swaps
 * the acquired mesh when a different one is wanted, then pushes the current state. Disabling only
 * hides the entry; destroying gives everything back.
 */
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
        // Release clears drawn, so it must come before the assignment. drawn is kept even if no id
        // comes back, so a refused mesh is not tried again on every Sync.
        Release();
        drawn = want;
        if (drawn) meshId = Graphics::AcquireMesh(drawn, TakeMeshInRendererSpace().get());
    }
    if (!meshId) return;  // nothing to draw, or a mesh the renderer refused (it said why)
    entry.Push(meshId, material, RenderSpace::Matrix(transform().LocalToWorld()), castShadows, IsActiveAndEnabled(),
               gameObject().layer);
}

void MeshRenderer::Release()
{
    entry.Release();
    // The renderer may already be gone when the component is destroyed.
    if (meshId && Graphics::Installed()) Graphics::ReleaseMesh(meshId);
    meshId = {};
    drawn.reset();
}

bool MeshRenderer::isVisible()
{
    if (!IsActiveAndEnabled()) return false;
    // Cameras and entry are brought up to date first, so the answer reflects changes made since
    // the last Sync.
    Graphics::SyncCameras();
    Sync();
    return entry.Id() && Graphics::renderer().IsVisibleToAnyCamera(entry.Id());
}

void MeshRenderer::OnEnable() { Graphics::Add(this); }

void MeshRenderer::OnDisable()
{
    Graphics::Remove(this);
    entry.Hide();
}

void MeshRenderer::OnDestroy() { Release(); }
