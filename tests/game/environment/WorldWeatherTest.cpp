// The world as it ships: four weathers, the rain round the player (or the car he drives) under
// rainy skies, and a music source that plays each track once so the playlist moves on.
#include "GameFixture.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/data/SceneManager.h"
#include "engine/render/Graphics.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SkyMaterial.h"
#include "engine/vehicle/CarController.h"
#include "game/environment/MusicManager.h"
#include "game/environment/WeatherManager.h"
#include "game/player/FpsController.h"
#include "game/vehicle/EnterExitCar.h"
#include "game/vehicle/EnterExitPlayer.h"

namespace {

// Both tests load the shipped world with its real assets. The random generator starts from a fixed
// seed, so each run draws the same numbers.
class WorldWeather : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        UseGameAssets();
        Random::InitState(1);
    }
    void TearDown() override
    {
        // The forced weather is a static, so a value set by one test would carry over into the
        // next. Since -1 is no index into the weather list, it forces none of the entries.
        WeatherManager::forcedWeather = -1;
        GameTest::TearDown();
    }
};

}  // namespace

// Sky, sun and cloud cover are compared with the values in the weather's own list entry, so
// retuning a weather's light or clouds in the data does not break the test. Only the sky names,
// their places in the list and the list's length are fixed here.
TEST_F(WorldWeather, EachWeatherOfTheWorldSetsItsSkyAndSunAndOnlyRainBringsTheRain)
{
    // The entry is an index into the weather list: 1 must be the sky named Cloudy and 3, the last
    // of the four, the one named Rain.
    const struct {
        int entry;
        const char* sky;
        bool rain;
    } cases[] = {{1, "Cloudy", false}, {3, "Rain", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sky);
        // Set before the load, so that the new world finds the choice in place from its first
        // frame.
        WeatherManager::forcedWeather = c.entry;
        ASSERT_TRUE(SceneManager::LoadScene("WorldFull"));
        Run(2.5);
        auto* weather = FindObjectOfType<WeatherManager>();
        ASSERT_NE(weather, nullptr);
        ASSERT_EQ(weather->weatherList.size(), 4u);
        const WeatherStruct& w = weather->weatherList[std::size_t(c.entry)];
        EXPECT_EQ(w.weatherSkybox->name, c.sky);
        EXPECT_EQ(RenderSettings::current()->skybox, w.weatherSkybox);
        EXPECT_FLOAT_EQ(weather->worldLight->intensity, w.lightIntensity);
        EXPECT_FLOAT_EQ(Graphics::renderer().GetSky().cloudCover, w.weatherSkybox->sky.cloudCover);

        // The rain object must exist with its particles under either sky. Dry weather keeps it
        // inactive rather than leaving it out, so these checks stand outside the rain branch.
        GameObject* rain = weather->rainGo.Get();
        ASSERT_NE(rain, nullptr);
        ASSERT_NE(rain->GetComponent<ParticleSystem>(), nullptr);
        EXPECT_EQ(rain->ActiveInHierarchy(), c.rain);
        FpsController* player = FpsController::fpsController();
        ASSERT_NE(player, nullptr);
        if (c.rain) {
            EXPECT_EQ(rain->transform().Parent(), &player->transform());
            EXPECT_EQ(rain->transform().Position(), player->transform().Position());
            EXPECT_TRUE(rain->GetComponent<AudioSource>()->isPlaying());
            EXPECT_TRUE(rain->GetComponent<AudioSource>()->loop);
        }

        MusicManager* music = WorldContext::Get<MusicManager>();
        ASSERT_NE(music, nullptr);
        EXPECT_GE(music->cml, 2);
        EXPECT_GE(music->cmm, 1);
        AudioSource* source = music->a.Get();
        ASSERT_NE(source, nullptr);
        EXPECT_FALSE(source->loop) << "a looping source would repeat its first track";
        ASSERT_TRUE(source->isPlaying());
        // This works both ways: under rain the clip's name must start with music_rain, and under
        // the cloudy sky it must not.
        EXPECT_EQ(source->clip->name.starts_with("music_rain"), c.rain) << source->clip->name;
        EXPECT_GT(source->volume, 0);
    }
}

// The rain rides with whoever the player is now: into the car (the walking player is switched off
// inside it) and back onto the player's shoulders on getting out, falling all the while.
TEST_F(WorldWeather, TheRainFollowsThePlayerIntoTheCarAndOutAgain)
{
    WeatherManager::forcedWeather = 3;
    ASSERT_TRUE(SceneManager::LoadScene("WorldFull"));
    Run(1);
    auto* weather = FindObjectOfType<WeatherManager>();
    auto* walker = FindObjectOfType<EnterExitPlayer>();
    auto* car = FindObjectOfType<EnterExitCar>();
    ASSERT_TRUE(weather && walker && car);
    // The car may come without its controller, so one is added to its own object before the player
    // gets in.
    if (!car->carController) car->carController = car->gameObject().AddComponent<CarController>();
    GameObject* rain = weather->rainGo.Get();
    ASSERT_NE(rain, nullptr);
    // The same rain pointer serves the whole test, so the checks show one object changing parents
    // and not a new one made for each ride. Falling means active, with at least one live particle
    // and with its sound playing.
    auto falling = [rain] {
        return rain->ActiveInHierarchy() && rain->GetComponent<ParticleSystem>()->Count() > 0 &&
               rain->GetComponent<AudioSource>()->isPlaying();
    };
    ASSERT_TRUE(falling());

    walker->CarEnter();
    Frames(2);
    EXPECT_FALSE(walker->gameObject().ActiveSelf());
    EXPECT_TRUE(falling()) << "still raining in the car";
    EXPECT_EQ(rain->transform().Parent(), &car->transform());
    // The car is moved after the rain was attached, so a rain placed just once on entering would
    // stay 30 units behind and fail the next check.
    car->transform().SetPosition(car->transform().Position() + Vec3(30, 0, 0));
    Frames(1);
    EXPECT_EQ(rain->transform().Position(), car->transform().Position()) << "and it moves with the car";
    EXPECT_TRUE(WorldContext::Get<MusicManager>()->a->clip->name.starts_with("music_rain"));

    car->CarExit();
    Frames(2);
    EXPECT_TRUE(walker->gameObject().ActiveSelf());
    EXPECT_TRUE(falling());
    EXPECT_EQ(rain->transform().Parent(), &walker->transform());
    EXPECT_EQ(rain->transform().Position(), walker->transform().Position());
}
