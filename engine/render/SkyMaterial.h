#pragma once
// A sky a scene or a weather names in data: "ClearDay", "Overcast", "Rain" or "Evening".

#include "engine/render/RenderTypes.h"

#include <memory>
#include <string>

struct SkyMaterial {
    std::string name;
    Sky sky;

    static std::shared_ptr<SkyMaterial> Preset(const std::string& name);  // nullptr for an unknown name
    static void RegisterAssetLoader();
};
