#pragma once
// One weather the world may start with: its sky, the sun's brightness under it, whether it rains, and
// the colour grade that goes with it.

#include "engine/core/Math.h"
#include "engine/core/Registry.h"

#include <memory>

struct SkyMaterial;

struct WeatherStruct {
    std::shared_ptr<SkyMaterial> weatherSkybox;  // by name in data ("Overcast"); may carry its fog
    float lightIntensity = 1;                    // given to the sun light
    bool rain = false;
    // The light grade over the view under this weather (the scene's post-processing volume).
    float contrast = 1;
    float saturation = 1;
    Color tint{1, 1, 1, 1};
};

template <>
struct FieldCodec<WeatherStruct> {
    static bool Load(WeatherStruct& v, const Json& j, LoadContext* ctx, std::string& err);
};
