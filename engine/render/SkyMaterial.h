#pragma once
// A sky a scene or a weather names in data: "ClearDay", "Cloudy", "Overcast", "Rain" or "Evening".
// A sky may carry the fog distances that go with it (thick air under rain); the fog's colour
// follows the sky's horizon wherever RenderSettings lets it.

#include "engine/render/RenderTypes.h"

#include <memory>
#include <string>

struct SkyMaterial {
    std::string name;
    Sky sky;
    float fogStart = 0;  // metres from the camera; with fogEnd 0 the scene's own distances hold
    float fogEnd = 0;

    bool HasFog() const { return fogEnd > fogStart; }
    static std::shared_ptr<SkyMaterial> Preset(const std::string& name);  // nullptr for an unknown name
    static void RegisterAssetLoader();
};
