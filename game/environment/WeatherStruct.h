#pragma once
// One weather the world may start with: its sky, the sun's brightness under it, and whether it rains.

#include "engine/core/Registry.h"

#include <memory>

struct SkyMaterial;

struct WeatherStruct {
    std::shared_ptr<SkyMaterial> weatherSkybox;  // by name in data ("Overcast"); may carry its fog
    float lightIntensity = 1;                    // given to the sun light
    bool rain = false;
};

template <>
struct FieldCodec<WeatherStruct> {
    static bool Load(WeatherStruct& v, const Json& j, LoadContext* ctx, std::string& err);
};
