// The weather of a visit and its music: one weather drawn per visit and applied to the sun, the sky
// and its fog; the rain riding with the player under the rain playlist; the playlists played in
// order from a random place, at the volume of the music setting, not moved on by a mute.
#include "GameFixture.h"

#include "engine/audio/AudioLibrary.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/render/Graphics.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SkyMaterial.h"
#include "game/environment/MusicManager.h"
#include "game/environment/WeatherManager.h"
#include "game/player/FpsController.h"
#include "game/saved/GameSaver.h"

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

namespace {

// Plays visits of a world in small scenes: WeatherManager picks an entry with the shared random
// generator, writes its values to the sun and sky, and has MusicManager start the playlist that
// goes with it. Other tests start a playlist directly. Starting one draws an index, cancels the
// other playlist's repeating check and begins playing 0.1 s later; the check then comes round
// every 2 s and moves on when nothing is playing. Expected draws come from seeding the same
// generator twice, so the order of Draw, InitState and the call under test matters.
constexpr float kDt = 0.02f;

std::shared_ptr<AudioClip> Clip(const std::string& name, float seconds)
{
    return std::make_shared<AudioClip>(name, std::vector<float>(std::size_t(seconds * 1000), 0.1f), 1000);
}

class WeatherMusicTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        sun = GameObject::Create("Sun")->AddComponent<Light>();
        sky = GameObject::Create("Sky")->AddComponent<RenderSettings>();
        player = GameObject::Create("Player");
        player->tag = "Player";
        player->transform().SetPosition({100, 20, -40});
        player->AddComponent<FpsController>()->SetEnabled(false);
        rain = GameObject::Create("Rain");
        rain->transform().SetPosition({5, 5, 5});
        rain->SetActive(false);
    }
    void TearDown() override
    {
        // forcedWeather is static, so a value left by a test that stopped early would otherwise
        // fix the weather of later ones.
        WeatherManager::forcedWeather = -1;
        GameTest::TearDown();
    }

    // A music manager over playlists of the given track lengths; its source plays nothing yet.
    MusicManager* Music(std::vector<float> level, std::vector<float> rainy = {0.7f, 0.9f},
                        std::vector<float> volumes = {})
    {
        GameObject* go = GameObject::Create("MusicManager");
        // Inactive while the playlists are filled, so the components wake with everything in
        // place.
        go->SetActive(false);
        go->AddComponent<AudioSource>()->playOnAwake = false;
        auto* m = go->AddComponent<MusicManager>();
        // The index goes into the clip's name, which is where Playing reads it back; an entry
        // without a given volume gets 1.
        for (std::size_t i = 0; i < level.size(); ++i)
            m->levelMusicClips.push_back(
                {Clip("level" + std::to_string(i), level[i]), i < volumes.size() ? volumes[i] : 1.0f});
        for (std::size_t i = 0; i < rainy.size(); ++i)
            m->rainMusicClips.push_back({Clip("rain" + std::to_string(i), rainy[i]), 1});
        go->SetActive(true);
        return m;
    }

    // The weathers of the world: clear, cloudy, overcast and rain, told apart by the sun's intensity.
    WeatherManager* Weather(int entries = 4)
    {
        const char* skies[] = {"ClearDay", "Cloudy", "Overcast", "Rain"};
        // Filled in after it is added, which works because the weather is drawn in the next frame:
        // callers run a frame before looking.
        auto* w = GameObject::Create("WeatherManager")->AddComponent<WeatherManager>();
        w->worldLight = sun;
        w->rainGo = rain;
        // Intensities fall by 0.2 an entry, 1.1, 0.9, 0.7 and 0.5, and index 3 alone is rain. The
        // names cover four entries at most.
        for (int i = 0; i < entries; ++i)
            w->weatherList.push_back({Assets::Load<SkyMaterial>(skies[i]), 1.1f - 0.2f * float(i), i == 3});
        return w;
    }

    static int Playing(const MusicManager& m)  // the index of the playing track in its list, -1 for none
    {
        AudioSource* a = m.a.Get();
        if (!a || !a->isPlaying() || !a->clip) return -1;
        // Takes the number from the first digit on, so level2 and rain2 both give 2: the index
        // does not tell which playlist is on. A name without a digit would throw.
        return std::stoi(a->clip->name.substr(a->clip->name.find_first_of("0123456789")));
    }

    static int Draw(std::uint64_t seed, int count)  // what the shared generator gives after InitState(seed)
    {
        // Leaves the generator one draw further on, so a caller has to seed it again before the
        // code under test can draw the same number.
        Random::InitState(seed);
        return Random::Range(0, count);
    }

    Light* sun = nullptr;
    RenderSettings* sky = nullptr;
    GameObject* player = nullptr;
    GameObject* rain = nullptr;
};

}  // namespace

TEST_F(WeatherMusicTest, EachVisitDrawsOneWeatherAndAppliesItsSunSkyAndFog)
{
    std::set<int> seen;
    for (std::uint64_t seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE(seed);
        const int expected = Draw(seed, 4);
        Random::InitState(seed);
        Music({1, 1});
        WeatherManager* w = Weather();
        Frames(1);
        const WeatherStruct& chosen = w->weatherList[std::size_t(expected)];
        EXPECT_FLOAT_EQ(sun->intensity, chosen.lightIntensity);
        EXPECT_FLOAT_EQ(Graphics::renderer().GetLight(sun->Id())->intensity, chosen.lightIntensity);
        EXPECT_EQ(sky->skybox, chosen.weatherSkybox);
        EXPECT_EQ(Graphics::renderer().GetSky().zenith.b, chosen.weatherSkybox->sky.zenith.b);
        EXPECT_EQ(Graphics::renderer().GetSky().cloudCover, chosen.weatherSkybox->sky.cloudCover);
        const Fog& fog = Graphics::renderer().GetFog();
        EXPECT_EQ(fog.colour.r, chosen.weatherSkybox->sky.horizon.r);
        EXPECT_EQ(fog.end, chosen.weatherSkybox->HasFog() ? chosen.weatherSkybox->fogEnd : sky->fogEnd);
        EXPECT_EQ(rain->ActiveSelf(), chosen.rain);
        seen.insert(expected);
        Destroy(&w->gameObject());
        Destroy(&WorldContext::Get<MusicManager>()->gameObject());
        // Rain has to be off again, or a dry weather after a wet one would find it still active.
        // The frame lets the destroyed managers go before new ones are made.
        rain->SetActive(false);
        Frames(1);
    }
    EXPECT_EQ(seen.size(), 4u) << "every weather comes up";
}

TEST_F(WeatherMusicTest, AOneEntryListAlwaysGivesItAndAnEmptyListNothing)
{
    for (std::uint64_t seed : {1u, 2u, 3u, 9u}) {
        Random::InitState(seed);
        WeatherManager* w = Weather(1);
        Frames(1);
        EXPECT_FLOAT_EQ(sun->intensity, 1.1f);
        Destroy(&w->gameObject());
    }
    Frames(1);

    sun->intensity = 0.77f;
    const auto skyBefore = sky->skybox;
    MusicManager* m = Music({1, 1});
    Weather(0);
    Run(3);
    EXPECT_FLOAT_EQ(sun->intensity, 0.77f);
    EXPECT_EQ(sky->skybox, skyBefore);
    EXPECT_FALSE(rain->ActiveSelf());
    EXPECT_EQ(Playing(*m), -1);
    EXPECT_FALSE(m->IsInvoking("LevelMusicCheck") || m->IsInvoking("RainMusicCheck"));
}

TEST_F(WeatherMusicTest, RainRidesWithThePlayerUnderTheRainPlaylistAndDryWeatherPlaysTheLevelOne)
{
    MusicManager* m = Music({5, 5}, {5, 5});
    WeatherManager* w = Weather();
    // Index 3 is the rain entry. The value only has to stand for the frame in which the weather is
    // chosen, and -1 hands the choice back to the draw.
    w->forcedWeather = 3;
    Frames(1);
    w->forcedWeather = -1;
    EXPECT_TRUE(rain->ActiveInHierarchy());
    EXPECT_EQ(rain->transform().Parent(), &player->transform());
    EXPECT_EQ(rain->transform().LocalPosition(), Vec3(0));
    for (Vec3 step : {Vec3(3, 0, 1), Vec3(-20, 2, 7), Vec3(0, 0, 150)}) {
        player->transform().SetPosition(player->transform().Position() + step);
        Frames(1);
        EXPECT_EQ(rain->transform().Position(), player->transform().Position());
    }
    Run(0.2);
    EXPECT_EQ(m->a->clip->name.substr(0, 4), "rain");
    EXPECT_TRUE(m->IsInvoking("RainMusicCheck"));
    EXPECT_FALSE(m->IsInvoking("LevelMusicCheck"));

    // A dry weather on a later visit: the level playlist replaces the rain one, the rain stays off.
    rain->SetActive(false);
    // Detached by hand, so that a dry weather attaching the rain again would show in the last
    // check.
    rain->transform().SetParent(nullptr, true);
    w->SetSkybox(w->weatherList[1]);
    Run(0.2);
    EXPECT_EQ(m->a->clip->name.substr(0, 5), "level");
    EXPECT_TRUE(m->IsInvoking("LevelMusicCheck"));
    EXPECT_FALSE(m->IsInvoking("RainMusicCheck")) << "the rain playlist's check was cancelled";
    EXPECT_FALSE(rain->ActiveSelf());
    EXPECT_EQ(rain->transform().Parent(), nullptr);
}

// The start draws a place; the first track heard, 0.1 s later, is the one after it (the first when
// the last was drawn), and the tracks then follow in list order, wrapping round.
TEST_F(WeatherMusicTest, ThePlaylistStartsAfterTheDrawnEntryAndPlaysOnInOrderWrapping)
{
    std::set<int> drawn;
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        const int d = Draw(seed, 3);
        drawn.insert(d);
        MusicManager* m = Music({0.5f, 0.5f, 0.5f});
        Random::InitState(seed);
        m->StartLevelMusic();
        EXPECT_EQ(m->c, d);
        Frames(4);  // 0.08 s: nothing yet
        EXPECT_EQ(Playing(*m), -1);
        // 0.12 s in all, just past the start. With d = 2 the first track heard is 3 % 3 = 0.
        Frames(2);
        EXPECT_EQ(Playing(*m), (d + 1) % 3);
        // Each 0.5 s track ends before the next 2 s check starts the next.
        for (int k = 2; k <= 5; ++k) {
            // Each look comes about 0.02 s after a check, while the new 0.5 s track is still
            // sounding.
            Run(2);
            EXPECT_EQ(Playing(*m), (d + k) % 3) << "track " << k;
        }
        Destroy(&m->gameObject());
        Frames(1);
    }
    EXPECT_EQ(drawn, (std::set<int>{0, 1, 2})) << "the start is random, the last entry included";
}

// In real time a track still being composed is not waited for: the checks go on without it and the
// first check after it is written plays it, so no frame waits on the composer.
TEST_F(WeatherMusicTest, InRealTimeATrackStillBeingComposedIsNotWaitedFor)
{
    // Static because the recipe's lambda captures nothing, atomic because the composing thread
    // reads it while the test writes.
    static std::atomic<bool> written{false};
    written = false;
    AudioLibrary::RegisterRecipe({"test_slow_track", "written when the test says, or after 5 s", false,
                                  [](std::uint64_t) -> ClipRef {
                                      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                                      while (!written && std::chrono::steady_clock::now() < until)
                                          std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                      return Clip("test_slow_track", 0.5f);
                                  },
                                  false});
    SceneManager::waitForParse = false;
    MusicManager* m = Music({0.5f});
    m->levelMusicClips[0] = MusicStruct{nullptr, 1, "test_slow_track"};
    const auto start = std::chrono::steady_clock::now();
    m->StartLevelMusic();
    Run(4.5);
    // The recipe holds out for 5 s of real time, so a frame that waited for it would push the
    // total past 4 s.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4)) << "no frame waited for it";
    EXPECT_FALSE(m->a->isPlaying());
    written = true;
    // 150 frames are 3 s of game time, enough for a 2 s check to come round, and the sleeps give
    // the composing thread real time to finish.
    for (int i = 0; i < 150 && !m->a->isPlaying(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        Frames(1);
    }
    EXPECT_TRUE(m->a->isPlaying()) << "a later check plays it";
}

TEST_F(WeatherMusicTest, AOneTrackPlaylistRepeatsWithAtMostTwoSecondsBetweenPlays)
{
    // A 0.75 s track checked every 2 s is silent for about 1.25 s between plays. Starts fall near
    // 0.1, 2.1, 4.1 s and so on, six in 12 s.
    MusicManager* m = Music({0.75f});
    m->StartLevelMusic();
    float silent = 0, longestGap = 0;
    int plays = 0;
    bool was = false;
    for (int f = 0; f < int(12 / kDt); ++f) {
        Frames(1);
        const bool now = Playing(*m) == 0;
        // Counts a play on the frame where sound begins; silence counts towards the gap only after
        // the first play, which leaves out the 0.1 s start.
        plays += now && !was;
        silent = now ? 0 : silent + kDt;
        if (plays > 0) longestGap = std::max(longestGap, silent);
        was = now;
    }
    EXPECT_GE(plays, 5);
    EXPECT_LE(longestGap, 2 + kDt);
}

TEST_F(WeatherMusicTest, TheVolumeIsTheMusicSettingTimesATenthTimesTheDrawnEntrysFactor)
{
    const std::vector<float> factors = {0.4f, 0.8f, 0.6f};
    for (int setting : {0, 5, 10}) {
        for (std::uint64_t seed : {1u, 2u, 4u}) {
            SCOPED_TRACE(testing::Message() << "CMusic " << setting << ", seed " << seed);
            GameSaver::CMusic = setting;
            const int d = Draw(seed, 3);
            MusicManager* m = Music({0.5f, 0.5f, 0.5f}, {}, factors);
            Random::InitState(seed);
            m->StartLevelMusic();
            // The factor is that of entry d, though the first track heard is the one after it.
            // Setting 5 with factor 0.8 gives 5 * 0.1 * 0.8 = 0.4.
            const float expected = float(setting) * 0.1f * factors[std::size_t(d)];
            EXPECT_FLOAT_EQ(m->a->volume, expected);
            // Tracks begin near 0.1, 2.1 and 4.1 s, so at 4.5 s the third is still within its 0.5
            // s.
            Run(4.5);  // two more tracks, each with another factor
            EXPECT_NE(Playing(*m), -1);
            EXPECT_FLOAT_EQ(m->a->volume, expected) << "kept for every track";
            Destroy(&m->gameObject());
            Frames(1);
        }
    }
}

TEST_F(WeatherMusicTest, MutingKeepsTheTrackPlayingSoThePlaylistDoesNotMoveOn)
{
    // Tracks of 3 s outlast the 2 s check, so a check falls within the first one while it is
    // muted.
    MusicManager* m = Music({3, 3});
    Random::InitState(1);
    m->StartLevelMusic();
    Run(0.2);
    const int first = Playing(*m);
    ASSERT_NE(first, -1);
    m->a->mute = true;
    Run(2.4);  // past two checks
    EXPECT_EQ(Playing(*m), first);
    EXPECT_GT(m->a->time(), 2.4f);
    m->a->mute = false;
    Run(0.2);
    EXPECT_EQ(Playing(*m), first) << "the same track, where it had got to";
    // By the end of this run 4.8 s have passed: the track ended at about 3.1 s and the check near
    // 4.1 s started the other.
    Run(2);
    EXPECT_EQ(Playing(*m), 1 - first);
}

TEST_F(WeatherMusicTest, AnEmptyPlaylistStopsWhatPlayedAndSchedulesNoCheck)
{
    MusicManager* m = Music({1, 1}, {});
    m->StartLevelMusic();
    Run(0.2);
    ASSERT_NE(Playing(*m), -1);
    m->StartRainMusic();
    EXPECT_EQ(Playing(*m), -1);
    EXPECT_FALSE(m->IsInvoking("RainMusicCheck"));
    // Had the level check survived, it would start a level track again about 2.1 s in, which the 3
    // s run would catch.
    EXPECT_FALSE(m->IsInvoking("LevelMusicCheck"));
    Run(3);
    EXPECT_EQ(Playing(*m), -1);
}
