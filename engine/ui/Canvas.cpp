#include "engine/ui/Canvas.h"

#include "engine/core/FieldCodecs.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

void Canvas::Describe(TypeInfo<Canvas>& t)
{
    t.Field("referenceResolution", &Canvas::referenceResolution)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("sortOrder", &Canvas::sortOrder);
}

// Blends the width and height ratios in log space, so matching halfway between a screen twice as
// wide and one twice as tall gives the same scale.
float Canvas::ScaleFactor() const
{
    Vec2 screen = UiSystem::ScreenSize();
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
    float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    float lw = std::log2(screen.x / referenceResolution.x), lh = std::log2(screen.y / referenceResolution.y);
    return std::exp2(lw + (lh - lw) * m);
}

void Canvas::OnEnable() { UiSystem::AddCanvas(this); }
void Canvas::OnDisable() { UiSystem::RemoveCanvas(this); }
