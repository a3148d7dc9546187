/*
 * Pushes the scene's sky, fog and ambient light to the renderer, sending only what changed since
 * the last push. Sync works in a fixed order, sky then fog then ambient, because the later two
 * read the sky that the renderer holds.
 */
#include "engine/render/RenderSettings.h"

#include "engine/core/FieldCodecs.h"
#include "engine/render/Graphics.h"

void RenderSettings::Describe(TypeInfo<RenderSettings>& t)
{
    t.Field("skybox", &RenderSettings::skybox)
        .Field("fog", &RenderSettings::fog)
        .Field("fogMatchesSky", &RenderSettings::fogMatchesSky)
        .Field("fogColour", &RenderSettings::fogColour)
        .Field("fogStart", &RenderSettings::fogStart)
        .Field("fogEnd", &RenderSettings::fogEnd)
        .Op("RefreshAmbient", &RenderSettings::RefreshAmbient);
}

void RenderSettings::Sync()
{
    Renderer& r = Graphics::renderer();
    // Compares pointers, so another SkyMaterial is noticed but an edit inside the same one is not.
    // A null skybox leaves the renderer's sky in place.
    if (skybox != appliedSky) {
        if (skybox) r.SetSky(skybox->sky);
        appliedSky = skybox;
    }
    Fog f;
    f.enabled = fog;
    // Read back from the renderer, so this has to follow SetSky.
    f.colour = fogMatchesSky ? r.GetSky().horizon : fogColour;
    const bool skyFog = skybox && skybox->HasFog();
    f.start = skyFog ? skybox->fogStart : fogStart;
    f.end = skyFog ? skybox->fogEnd : fogEnd;
    const auto same = [](const Fog& a, const Fog& b) {
        return a.enabled == b.enabled && a.colour.r == b.colour.r && a.colour.g == b.colour.g &&
               a.colour.b == b.colour.b && a.colour.a == b.colour.a && a.start == b.start && a.end == b.end;
    };
    if (!fogPushed || !same(f, appliedFog)) {
        r.SetFog(f);  // a refused fog is logged once and keeps the last one
        appliedFog = f;
        fogPushed = true;
    }
    if (refreshAmbient) {
        r.RefreshAmbientFromSky();
        refreshAmbient = false;
    }
}

void RenderSettings::RefreshAmbient()
{
    refreshAmbient = true;
    // While disabled, the request just waits in the flag.
    if (IsActiveAndEnabled()) Sync();
}

void RenderSettings::OnEnable()
{
    Graphics::Add(this);
    // Forgetting what was applied makes the next Sync push everything, even if other settings
    // ruled in between.
    refreshAmbient = true;
    appliedSky.reset();
    fogPushed = false;
}

void RenderSettings::OnDisable() { Graphics::Remove(this); }
