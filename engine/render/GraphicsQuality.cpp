/*
 * Packs the preset values for the renderer, restores their defaults, and gives a view distance to
 * the main cameras.
 */
#include "engine/render/GraphicsQuality.h"

#include "engine/core/GameObject.h"
#include "engine/render/CameraComponent.h"
#include "engine/render/Graphics.h"

QualitySettings GraphicsQuality::Settings()
{
    return {antiAliasing, shadows, shadowResolution, shadowDistance, detailDistance, smallestDrawn};
}

void GraphicsQuality::Reset()
{
    const QualitySettings d;
    antiAliasing = d.antiAliasing;
    shadows = d.shadows;
    shadowResolution = d.shadowResolution;
    shadowDistance = d.shadowDistance;
    detailDistance = d.detailDistance;
    smallestDrawn = d.smallestDrawn;
    // These two have no field in QualitySettings, so their defaults are repeated here and must
    // match the header's.
    viewDistance = 0;
    coverDistance = 20;
}

// Cameras enabled later take it in their OnEnable.
void GraphicsQuality::SetViewDistance(float farClip)
{
    viewDistance = farClip;
    // Zero or below is stored but changes no camera.
    if (farClip <= 0 || !Graphics::Installed()) return;
    for (const Ref<CameraComponent>& r : Graphics::Cameras())
        if (CameraComponent* c = r.Get(); c && c->gameObject().CompareTag("MainCamera")) c->farClipPlane = farClip;
}
