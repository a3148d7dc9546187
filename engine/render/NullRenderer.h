#pragma once
// The renderer for headless runs and tests: keeps every resource, projects, culls and counts draws
// exactly as GlRenderer would, and draws nothing. Its "picture" is each camera's viewport filled with
// its clear colour (the sky's horizon colour for sky-cleared cameras), in drawing order.

#include "engine/render/Renderer.h"

#include <utility>
#include <vector>

class NullRenderer : public Renderer {
public:
    NullRenderer() = default;
    const char* BackendName() const override { return "null"; }

private:
    void Draw(const FramePlan& plan) override;
    bool ReadFrame(Image& out) override;

    int width = 0, height = 0;
    std::vector<std::pair<Rect, Color>> fills;  // each sky- or colour-cleared camera's viewport
};
