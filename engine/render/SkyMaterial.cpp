#include "engine/render/SkyMaterial.h"

#include "engine/core/Registry.h"

std::shared_ptr<SkyMaterial> SkyMaterial::Preset(const std::string& name)
{
    static const std::pair<const char*, Sky (*)()> presets[] = {
        {"ClearDay", Sky::ClearDay}, {"Overcast", Sky::Overcast}, {"Rain", Sky::Rain}, {"Evening", Sky::Evening}};
    for (auto& [n, make] : presets)
        if (name == n) return std::make_shared<SkyMaterial>(SkyMaterial{name, make()});
    return nullptr;
}

void SkyMaterial::RegisterAssetLoader() { Assets::RegisterLoader<SkyMaterial>(Preset); }
