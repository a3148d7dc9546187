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
    // The rain travels with this object from now on: the player on foot, the car while the player
    // drives it (the walking player is switched off inside the car, and the rain with him).
    void RainFollows(GameObject* carrier);

protected:
    void Start() override;

private:
    Ref<GameObject> rainCarrier;  // set by RainFollows; the player until then
    void CarryRain();
};
