#include "engine/render/NullRenderer.h"

#include <cmath>

// Only what the picture needs is kept; it is painted when somebody asks for it, so headless frames
// cost nothing here.
void NullRenderer::Draw(const FramePlan& plan)
{
    width = plan.outputWidth;
    height = plan.outputHeight;
    fills.clear();
    for (const CameraPass& pass : plan.cameras) {
        if (pass.camera.clear != ClearMode::Sky && pass.camera.clear != ClearMode::Colour) continue;
        Color c = pass.camera.clear == ClearMode::Sky ? plan.sky.horizon : pass.camera.clearColour;
        c.a = 1;
        fills.push_back({pass.pixelRect, c});
    }
}

bool NullRenderer::ReadFrame(Image& out)
{
    out.Resize(width, height, Color{0, 0, 0, 1});
    for (const auto& [r, c] : fills)
        out.Fill(static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.w), static_cast<int>(r.h), c);
    return true;
}
