/*
 * Exposes the grading fields to data by name and registers the volume with Graphics while it is
 * enabled; the grading itself is not done here.
 */
#include "engine/render/PostProcessVolume.h"

#include "engine/core/FieldCodecs.h"
#include "engine/render/Graphics.h"

void PostProcessVolume::Describe(TypeInfo<PostProcessVolume>& t)
{
    t.Field("contrast", &PostProcessVolume::contrast)
        .Field("saturation", &PostProcessVolume::saturation)
        .Field("tint", &PostProcessVolume::tint)
        .Field("vignette", &PostProcessVolume::vignette);
}

void PostProcessVolume::OnEnable() { Graphics::Add(this); }
void PostProcessVolume::OnDisable() { Graphics::Remove(this); }
