#pragma once
// Draws the weather of a world visit on its first frame and applies it: the sky and its fog, the
// sun's brightness, the rain that travels with the player, and the playlist that goes with it.

#include "engine/core/Behaviour.h"
#include "game/environment/WeatherStruct.h"

#include <vector>

class Light;

class WeatherManager : public Behaviour {
public:
    Ref<Light> worldLight;                   // the scene's sun
    Ref<GameObject> rainGo;                  // the rain effect, inactive until rainy weather
    std::vector<WeatherStruct> weatherList;  // at least one entry

    // The entry every visit applies instead of a draw (the app's --weather); -1 draws.
    static inline int forcedWeather = -1;

    static void Describe(TypeInfo<WeatherManager>& t);

    void SetSkybox(WeatherStruct a);  // applies one weather and starts its music

protected:
    void Start() override;
};
