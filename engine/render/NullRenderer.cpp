#include "engine/render/NullRenderer.h"

#include <cmath>

void NullRenderer::Draw(const FramePlan& plan)
{
    picture.Resize(plan.outputWidth, plan.outputHeight, Color{0, 0, 0, 1});
    for (const CameraPass& pass : plan.cameras) {
        if (pass.camera.clear != ClearMode::Sky && pass.camera.clear != ClearMode::Colour) continue;
        Color c = pass.camera.clear == ClearMode::Sky ? plan.sky.horizon : pass.camera.clearColour;
        c.a = 1;
        const Rect& r = pass.pixelRect;
        picture.Fill(static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.w), static_cast<int>(r.h), c);
    }
}

bool NullRenderer::ReadFrame(Image& out)
{
    out = picture;
    return true;
}
