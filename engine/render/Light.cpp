/*
 * Mirrors a light component into the renderer. Sync creates the renderer's light at the first push
 * and afterwards sends it only when something differs from the last state sent. Enabling and
 * disabling move the component in and out of the list that Graphics walks.
 */
#include "engine/render/Light.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSpace.h"

void Light::Describe(TypeInfo<Light>& t)
{
    t.Field("colour", &Light::colour).Field("intensity", &Light::intensity).Field("shadows", &Light::shadows);
}

void Light::Sync()
{
    DirectionalLight l;
    l.enabled = IsActiveAndEnabled();
    l.direction = RenderSpace::Point(transform().Forward());
    l.colour = colour;
    l.intensity = intensity;
    l.shadows = shadows;
    const auto same = [](const DirectionalLight& a, const DirectionalLight& b) {
        return a.enabled == b.enabled && a.direction == b.direction && a.colour.r == b.colour.r &&
               a.colour.g == b.colour.g && a.colour.b == b.colour.b && a.colour.a == b.colour.a &&
               a.intensity == b.intensity && a.shadows == b.shadows;
    };
    if (id && same(l, applied)) return;
    Renderer& r = Graphics::renderer();
    if (!id) id = r.CreateLight(l);
    else r.SetLight(id, l);
    applied = l;
}

void Light::OnEnable() { Graphics::Add(this); }

void Light::OnDisable()
{
    Graphics::Remove(this);
    // Off the list, the light is no longer synced each frame, so its disabled state has to be
    // pushed now.
    if (id && Graphics::Installed()) Sync();
}

void Light::OnDestroy()
{
    if (id && Graphics::Installed()) Graphics::renderer().DestroyLight(id);
    id = {};
}
