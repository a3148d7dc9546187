/*
 * Resolves a sky's name to a newly made SkyMaterial through a fixed table, and gives that lookup
 * to the asset registry as the loader for the type.
 */
#include "engine/render/SkyMaterial.h"

#include "engine/core/Registry.h"

std::shared_ptr<SkyMaterial> SkyMaterial::Preset(const std::string& name)
{
    struct Entry {
        const char* name;
        Sky (*make)();
        float fogStart, fogEnd;
    };
    // An end of 0 makes HasFog() false; Rain's 10 and 110 make it true.
    static const Entry presets[] = {{"ClearDay", Sky::ClearDay, 0, 0},
                                    {"Cloudy", Sky::Cloudy, 0, 0},
                                    {"Overcast", Sky::Overcast, 25, 170},
                                    {"Rain", Sky::Rain, 10, 110},
                                    {"Evening", Sky::Evening, 0, 0}};
    for (const Entry& e : presets)
        if (name == e.name) return std::make_shared<SkyMaterial>(SkyMaterial{name, e.make(), e.fogStart, e.fogEnd});
    return nullptr;
}

void SkyMaterial::RegisterAssetLoader() { Assets::RegisterLoader<SkyMaterial>(Preset); }
