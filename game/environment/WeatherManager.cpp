/*
 * Picks one entry of weatherList at start and spreads it over the scene: sun, sky, colour grade,
 * rain and music. Start chooses the index and SetSkybox applies the entry, refreshing the ambient
 * light last, once sun and sky are set. The rain hangs under a carrier; SetSkybox and RainFollows
 * both leave the attaching to CarryRain. Targets the scene lacks are skipped.
 */
#include "game/environment/WeatherManager.h"

#include "engine/core/Engine.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/Light.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SkyMaterial.h"
#include "game/environment/MusicManager.h"
#include "game/player/FpsController.h"

bool FieldCodec<WeatherStruct>::Load(WeatherStruct& v, const Json& j, LoadContext* ctx, std::string& err)
{
    static const NestedFields<WeatherStruct> fields = NestedFields<WeatherStruct>()
                                                          .Field("weatherSkybox", &WeatherStruct::weatherSkybox)
                                                          .Field("lightIntensity", &WeatherStruct::lightIntensity)
                                                          .Field("rain", &WeatherStruct::rain)
                                                          .Field("contrast", &WeatherStruct::contrast)
                                                          .Field("saturation", &WeatherStruct::saturation)
                                                          .Field("tint", &WeatherStruct::tint);
    // Read into a copy, so a failed read or a value out of range leaves v as it was.
    WeatherStruct read = v;
    if (!fields.Load(read, j, ctx, err)) return false;
    if (read.lightIntensity < 0) return codec::Fail(err, "lightIntensity: must not be below 0");
    // The negated comparisons refuse NaN too, as comparing with NaN gives false. Contrast 0 fails,
    // saturation 0 passes.
    if (!(read.contrast > 0) || !(read.saturation >= 0))
        return codec::Fail(err, "contrast must be above 0 and saturation not below 0");
    v = std::move(read);
    return true;
}

void WeatherManager::Describe(TypeInfo<WeatherManager>& t)
{
    t.InWorld<WeatherManager>();

    t.Field("worldLight", &WeatherManager::worldLight)
        .Field("rainGo", &WeatherManager::rainGo)
        .Field("weatherList", &WeatherManager::weatherList);
}

void WeatherManager::Start()
{
    if (weatherList.empty()) return;
    // With three entries, a forcedWeather of 2 takes the last, 3 logs the warning and keeps this
    // draw, and -1 keeps it silently.
    int index = Random::Range(0, int(weatherList.size()));
    if (forcedWeather >= int(weatherList.size()))
        Log::Warning("WeatherManager: no weather " + std::to_string(forcedWeather) + " (there are " +
                     std::to_string(weatherList.size()) + "); drawing one");
    else if (forcedWeather >= 0) index = forcedWeather;
    SetSkybox(weatherList[std::size_t(index)]);
}

void WeatherManager::SetSkybox(WeatherStruct a)
{
    if (Light* sun = worldLight.Get()) sun->intensity = a.lightIntensity;
    RenderSettings* settings = RenderSettings::current();
    if (settings && a.weatherSkybox) settings->skybox = a.weatherSkybox;
    if (PostProcessVolume* grade = Engine::FindObjectOfType<PostProcessVolume>()) {
        grade->contrast = a.contrast;
        grade->saturation = a.saturation;
        grade->tint = a.tint;
    }
    MusicManager* music = WorldContext::Get<MusicManager>();
    if (a.rain) {
        if (GameObject* rain = rainGo.Get()) {
            // Attached before it is switched on, so that the rain does not start at its old place.
            CarryRain();
            rain->SetActive(true);
        }
        if (music) music->StartRainMusic();
    } else if (music) {
        music->StartLevelMusic();
    }
    if (settings) settings->RefreshAmbient();
}

void WeatherManager::RainFollows(GameObject* carrier)
{
    // Kept even while the rain is off: SetSkybox attaches the rain to this carrier if it turns it
    // on later.
    rainCarrier = carrier;
    if (GameObject* rain = rainGo.Get(); rain && rain->ActiveSelf()) CarryRain();
}

void WeatherManager::CarryRain()
{
    GameObject* rain = rainGo.Get();
    if (!rain) return;
    Transform* carrier = nullptr;
    // Without a carrier the player takes its place; with neither, the rain stays where it is.
    if (GameObject* go = rainCarrier.Get()) carrier = &go->transform();
    else if (FpsController* player = FpsController::fpsController()) carrier = &player->transform();
    if (!carrier) return;
    rain->transform().SetParent(carrier, false);
    // Zero puts the rain at the carrier's origin, dropping any offset it had.
    rain->transform().SetLocalPosition(Vec3(0));
}
