/*
 * Bundles the static knobs into one value, and resets them from a default-built QualitySettings.
 */
#include "engine/render/GraphicsQuality.h"

QualitySettings GraphicsQuality::Settings() { return {antiAliasing, shadows, shadowResolution, shadowDistance}; }

void GraphicsQuality::Reset()
{
    const QualitySettings d;
    antiAliasing = d.antiAliasing;
    shadows = d.shadows;
    shadowResolution = d.shadowResolution;
    shadowDistance = d.shadowDistance;
}
