// The game's synthesised clips: deterministic for a seed, audible, of the lengths the game expects,
// and sample for sample the clips the game has always played.

#include "engine/audio/AudioLibrary.h"
#include "game/sounds/GameSounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The game's recipes, registered as the game's start-up registers them.
std::vector<AudioLibrary::Recipe> GameRecipes()
{
    RegisterGameSounds();
    std::vector<AudioLibrary::Recipe> game;
    for (AudioLibrary::Recipe& r : AudioLibrary::Recipes())
        if (!r.name.starts_with("test_")) game.push_back(std::move(r));  // what other tests registered
    return game;
}

// A clip straight from its recipe, not from the library's cache.
ClipRef Make(const std::string& name, std::uint64_t seed)
{
    for (const AudioLibrary::Recipe& r : GameRecipes())
        if (r.name == name) return r.make(seed);
    return nullptr;
}

bool Has(const std::string& name)
{
    RegisterGameSounds();
    return AudioLibrary::HasRecipe(name);
}

struct Range {
    float shortest, longest;
};

Range ExpectedLength(const std::string& name)
{
    auto is = [&](const char* prefix) { return name.rfind(prefix, 0) == 0; };
    if (is("footstep_")) return {0.2f, 0.5f};
    if (is("music_")) return {60, 120};
    if (name == "rain_loop") return {8, 8};
    if (name == "car_engine") return {1, 2};
    if (name == "ui_click") return {0.02f, 0.1f};
    if (is("pick_")) return {0.1f, 1.0f};
    if (name == "mushroom_grab") return {0.2f, 0.3f};
    if (is("mushroom_")) return {0.35f, 0.45f};
    if (name == "new_kind_chime") return {1, 2.5f};
    if (is("creature_")) return {0.3f, 1.6f};
    if (is("boss_")) return {0.5f, 2.0f};
    return {0.2f, 1.0f};  // land, car door
}

TEST(SoundRecipesTest, EveryClipIsAudibleCleanAndOfItsLength)
{
    ASSERT_GE(GameRecipes().size(), 25u);
    for (const AudioLibrary::Recipe& r : GameRecipes()) {
        SCOPED_TRACE(r.name);
        ClipRef clip = r.make(1);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->name, r.name);
        Range range = ExpectedLength(r.name);
        EXPECT_GE(clip->Length(), range.shortest - 1e-3f);
        EXPECT_LE(clip->Length(), range.longest + 1e-3f);
        EXPECT_GT(clip->Rms(), 0.01f);
        EXPECT_GE(clip->Peak(), 0.3f);
        EXPECT_LE(clip->Peak(), 1.0f);
        for (float s : clip->samples) ASSERT_TRUE(std::isfinite(s));
        if (r.name.starts_with("mushroom_")) {
            // Played on every pick: faded in and out, so no click when the clip starts or stops.
            EXPECT_LT(std::fabs(clip->samples.front()), 0.01f);
            EXPECT_LT(std::fabs(clip->samples.back()), 0.01f);
        }
        if (r.loops) {
            // The wrap from the last sample to the first is no bigger a step than the clip takes anyway.
            float steepest = 0;
            for (std::size_t i = 1; i < clip->samples.size(); ++i)
                steepest = std::max(steepest, std::fabs(clip->samples[i] - clip->samples[i - 1]));
            EXPECT_LE(std::fabs(clip->samples.front() - clip->samples.back()), steepest);
        }
    }
}

// The roaming creatures' sounds: a 3D source loops the walks and plays the growl over and over
// while a wolf bites, so each must be there by name, finite, audible and short of full scale.
TEST(SoundRecipesTest, TheCreaturesWalksAndGrowlAreThereAndClean)
{
    for (const char* name : {"wolf_walk", "wolf_attack", "hare_walk"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Has(name));
        for (std::uint64_t seed : {1u, 5u}) {
            ClipRef clip = Make(name, seed);
            ASSERT_TRUE(clip);
            for (float s : clip->samples) ASSERT_TRUE(std::isfinite(s));
            EXPECT_LT(clip->Peak(), 1.0f);
            EXPECT_GT(clip->Rms(), 0.02f);
        }
    }
}

TEST(SoundRecipesTest, SameSeedSameSamplesOtherSeedOtherSound)
{
    for (const char* name : {"footstep_forest_1", "creature_attack", "rain_loop", "music_forest_3"}) {
        SCOPED_TRACE(name);
        ClipRef a = Make(name, 7), b = Make(name, 7), c = Make(name, 8);
        EXPECT_EQ(a->samples, b->samples);
        EXPECT_NE(a->samples, c->samples);
    }
}

// Zero crossings a second: a rough measure of how high a voice sits.
float Crossings(const AudioClip& clip)
{
    int n = 0;
    for (std::size_t i = 1; i < clip.samples.size(); ++i) n += (clip.samples[i - 1] < 0) != (clip.samples[i] < 0);
    return float(n) / clip.Length();
}

// The forest boss has its own four sounds, each a voice well below the small creatures' matching one.
TEST(SoundRecipesTest, BossSoundsAreThereAndDeeperThanTheSmallCreatures)
{
    const std::pair<const char*, const char*> pairs[] = {{"boss_move", "creature_walk"},
                                                         {"boss_attack", "creature_attack"},
                                                         {"boss_damage", "creature_hurt"},
                                                         {"boss_die", "creature_death"}};
    for (auto [boss, small] : pairs) {
        SCOPED_TRACE(boss);
        ASSERT_TRUE(Has(boss));
        ClipRef b = Make(boss, 1), c = Make(small, 1);
        EXPECT_LT(b->Peak(), 1.0f);
        EXPECT_GT(b->Rms(), 0.01f);
        EXPECT_LT(Crossings(*b), 0.8f * Crossings(*c)) << Crossings(*b) << " vs " << Crossings(*c);
    }
}

// The engine loops for as long as someone drives, so its seam must be inaudible: played twice in a
// row, the steps and bends across the wrap are no bigger than the ones inside the clip. Its body
// repeats at a firing rate of 30 to 40 Hz, and it carries no DC.
TEST(SoundRecipesTest, EngineLoopsWithoutASeamAtItsFiringRate)
{
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        ClipRef clip = Make("car_engine", seed);
        ASSERT_TRUE(clip);
        const std::vector<float>& s = clip->samples;
        const std::size_t n = s.size();
        auto at = [&](std::ptrdiff_t i) { return double(s[std::size_t((i + std::ptrdiff_t(n)) % std::ptrdiff_t(n))]); };
        std::vector<double> steps, bends;
        for (std::size_t i = 2; i < n; ++i) {
            steps.push_back(std::fabs(at(std::ptrdiff_t(i)) - at(std::ptrdiff_t(i) - 1)));
            bends.push_back(
                std::fabs(at(std::ptrdiff_t(i)) - 2 * at(std::ptrdiff_t(i) - 1) + at(std::ptrdiff_t(i) - 2)));
        }
        auto percentile = [](std::vector<double> v, double p) {
            std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(double(v.size()) * p), v.end());
            return v[std::size_t(double(v.size()) * p)];
        };
        const double step99 = percentile(steps, 0.99), bend99 = percentile(bends, 0.99);
        EXPECT_LE(std::fabs(at(0) - at(-1)), step99);
        EXPECT_LE(std::fabs(at(0) - 2 * at(-1) + at(-2)), bend99);
        EXPECT_LE(std::fabs(at(1) - 2 * at(0) + at(-1)), bend99);

        double mean = 0, energy = 0;
        for (float x : s) mean += x, energy += double(x) * x;
        EXPECT_LT(std::fabs(mean / double(n)), 1e-3);
        EXPECT_LT(clip->Peak(), 1.0f);

        // The best self-match over a 20..60 Hz range of lags falls within one firing at 30..40 Hz.
        double best = -1;
        int bestLag = 0;
        for (int lag = clip->sampleRate / 60; lag <= clip->sampleRate / 20; ++lag) {
            double c = 0;
            for (std::size_t i = 0; i < n; ++i) c += double(s[i]) * at(std::ptrdiff_t(i) + lag);
            if (c > best) best = c, bestLag = lag;
        }
        EXPECT_GT(best / energy, 0.6);
        EXPECT_GE(bestLag, clip->sampleRate / 40);
        EXPECT_LE(bestLag, clip->sampleRate / 30);
    }
}

TEST(SoundRecipesTest, FootstepVariantsDiffer)
{
    for (const char* kind : {"footstep_forest_", "footstep_house_"})
        for (int i = 1; i <= 3; ++i) {
            SCOPED_TRACE(std::string(kind) + std::to_string(i));
            ClipRef a = Make(kind + std::to_string(i), 1);
            ClipRef b = Make(kind + std::to_string(i + 1), 1);
            EXPECT_NE(a->samples, b->samples);
        }
}

// Every clip the game plays, by name, seed, rate, length and a hash of its samples' bits, as the
// recipes made them when they were written. A recipe that changes by one sample fails here; change a
// row only when a sound is meant to change.
struct Expected {
    const char* name;
    std::uint64_t seed;
    int rate;
    std::size_t samples;
    std::uint64_t hash;
    bool loops;
};
const Expected kClips[] = {
    {"footstep_forest_1", 1, 44100, 13230, 0x9c10a143d9d0ef07ull, false},
    {"footstep_forest_2", 1, 44100, 13230, 0x49f7fa04d3091c72ull, false},
    {"footstep_forest_3", 1, 44100, 13230, 0xf2506e2cc5f2ada0ull, false},
    {"footstep_forest_4", 1, 44100, 13230, 0x7f501303aee8f351ull, false},
    {"footstep_house_1", 1, 44100, 16758, 0x1726a8fed76f0a21ull, false},
    {"footstep_house_2", 1, 44100, 16758, 0xeea90e162a225235ull, false},
    {"footstep_house_3", 1, 44100, 16758, 0x2b1d893333422f4cull, false},
    {"footstep_house_4", 1, 44100, 16758, 0x5e0b5f69e8edc9ddull, false},
    {"land", 1, 44100, 22050, 0xfb33afc5bb8aceb5ull, false},
    {"ui_click", 1, 44100, 2205, 0x1d828f86245e2a97ull, false},
    {"pick_pop", 1, 44100, 8820, 0x7beee8c0ab9831abull, false},
    {"pick_yes", 1, 44100, 39690, 0x829b09925ead6637ull, false},
    {"pick_poison", 1, 44100, 26460, 0xe89f32e19f159e54ull, false},
    {"mushroom_yes", 1, 44100, 17640, 0x2923affef172403full, false},
    {"mushroom_no", 1, 44100, 17640, 0xd0b3e617ee50fa36ull, false},
    {"mushroom_grab", 1, 44100, 11025, 0x9a94b605c31dd16dull, false},
    {"new_kind_chime", 1, 44100, 88200, 0x53c702ae5fa508daull, false},
    {"creature_walk", 1, 44100, 52920, 0x3396532d4ee5e4a7ull, true},
    {"creature_grunt", 1, 44100, 24255, 0x700582c4b06dfca4ull, false},
    {"creature_attack", 1, 44100, 30870, 0xac39863b07a1583dull, false},
    {"creature_hurt", 1, 44100, 17640, 0xefed2a2a66e3c488ull, false},
    {"creature_death", 1, 44100, 61740, 0x61e9909d0c9ba75dull, false},
    {"boss_move", 1, 44100, 30870, 0x517ffc13f22285b7ull, false},
    {"boss_attack", 1, 44100, 44100, 0x30e280ea7dd0cce1ull, false},
    {"boss_damage", 1, 44100, 22050, 0x243dc8bf3ab8263bull, false},
    {"boss_die", 1, 44100, 88200, 0x54d7a802bf1ded5eull, false},
    {"wolf_walk", 1, 44100, 37044, 0x2ea5d4b5b045bdd3ull, true},
    {"wolf_attack", 1, 44100, 33075, 0x2522dcee6c6bcfb6ull, false},
    {"hare_walk", 1, 44100, 26460, 0x283731b266666fffull, true},
    {"rain_loop", 1, 44100, 352800, 0x4f88084a6a680f65ull, true},
    {"car_engine", 1, 44100, 70560, 0x7e68001a61922ee2ull, true},
    {"car_door", 1, 44100, 35280, 0x583efa4d81f89260ull, false},
    {"music_forest_1", 1, 22050, 1567125, 0x0153e657df53a822ull, false},
    {"music_forest_2", 1, 22050, 1665734, 0x3a99e9a8d50cbc27ull, false},
    {"music_forest_3", 1, 22050, 1447757, 0xab69ce6e759ce5f5ull, false},
    {"music_forest_4", 1, 22050, 1642725, 0x0fc77cc7db60e863ull, false},
    {"music_rain", 1, 22050, 1658761, 0xa75c7fb371bca037ull, false},
    {"music_rain_2", 1, 22050, 1642725, 0x61da27f54c214230ull, false},
    {"music_rain_3", 1, 22050, 1718325, 0xe30e9f08c9a65276ull, false},
    {"footstep_forest_1", 7, 44100, 13230, 0xcdc4ad51bf98f6ccull, false},
    {"footstep_forest_2", 7, 44100, 13230, 0xc5256442401d48feull, false},
    {"footstep_forest_3", 7, 44100, 13230, 0x7bddc88c197914bfull, false},
    {"footstep_forest_4", 7, 44100, 13230, 0xe6a45b5d8bfac7f5ull, false},
    {"footstep_house_1", 7, 44100, 16758, 0x797a1bc90f4ca553ull, false},
    {"footstep_house_2", 7, 44100, 16758, 0xc277f6d938beb582ull, false},
    {"footstep_house_3", 7, 44100, 16758, 0x29135ab99c498b2bull, false},
    {"footstep_house_4", 7, 44100, 16758, 0x5d8a43b13519890full, false},
    {"land", 7, 44100, 22050, 0x2bdfb88f1013d397ull, false},
    {"ui_click", 7, 44100, 2205, 0x055db71410e7954full, false},
    {"pick_pop", 7, 44100, 8820, 0x1890fe3a7c60c58cull, false},
    {"pick_yes", 7, 44100, 39690, 0xe77be0948a605136ull, false},
    {"pick_poison", 7, 44100, 26460, 0x7bf6904270887b5dull, false},
    {"mushroom_yes", 7, 44100, 17640, 0x68c8875caacbf1c7ull, false},
    {"mushroom_no", 7, 44100, 17640, 0x44f289f9f3e7463cull, false},
    {"mushroom_grab", 7, 44100, 11025, 0xb141783efb09aa6cull, false},
    {"new_kind_chime", 7, 44100, 88200, 0x53c702ae5fa508daull, false},
    {"creature_walk", 7, 44100, 52920, 0xf68cf7ab625b5a0full, true},
    {"creature_grunt", 7, 44100, 24255, 0x94bd7b4d207a6585ull, false},
    {"creature_attack", 7, 44100, 30870, 0x1d07603700601c94ull, false},
    {"creature_hurt", 7, 44100, 17640, 0x2f4b9657916c3a84ull, false},
    {"creature_death", 7, 44100, 61740, 0x4eb173c2e6be67c0ull, false},
    {"boss_move", 7, 44100, 30870, 0xda65b4eee9aad214ull, false},
    {"boss_attack", 7, 44100, 44100, 0x925178e500aba1deull, false},
    {"boss_damage", 7, 44100, 22050, 0xf325773b440fe3deull, false},
    {"boss_die", 7, 44100, 88200, 0x8f302a75fa11f207ull, false},
    {"wolf_walk", 7, 44100, 37044, 0xa9f4d6b926a57feeull, true},
    {"wolf_attack", 7, 44100, 33075, 0xfa09e4c52bb8af98ull, false},
    {"hare_walk", 7, 44100, 26460, 0x3dd0820053d15d3bull, true},
    {"rain_loop", 7, 44100, 352800, 0x9228bf72ac0d67e6ull, true},
    {"car_engine", 7, 44100, 70560, 0x0868f278fb7039eaull, true},
    {"car_door", 7, 44100, 35280, 0xca563f843dc67068ull, false},
    {"music_forest_1", 7, 22050, 1567125, 0xef79ee0844a4f645ull, false},
    {"music_forest_2", 7, 22050, 1665734, 0xd2bfb457aebed83full, false},
    {"music_forest_3", 7, 22050, 1447757, 0x8c067bc17c41784dull, false},
    {"music_forest_4", 7, 22050, 1642725, 0xb2b3cb5974527f06ull, false},
    {"music_rain", 7, 22050, 1658761, 0x12d75fbb6048ee21ull, false},
    {"music_rain_2", 7, 22050, 1642725, 0xf2d253dcbecec999ull, false},
    {"music_rain_3", 7, 22050, 1718325, 0x20118624173e9122ull, false},
};

std::uint64_t SampleHash(const std::vector<float>& samples)
{
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a over each sample's bytes, lowest first
    for (float x : samples) {
        std::uint32_t bits;
        std::memcpy(&bits, &x, 4);
        for (int k = 0; k < 4; ++k) h = (h ^ ((bits >> (8 * k)) & 0xff)) * 1099511628211ull;
    }
    return h;
}

TEST(SoundRecipesTest, EveryClipHasTheSamplesItAlwaysHad)
{
    const std::vector<AudioLibrary::Recipe> recipes = GameRecipes();
    ASSERT_EQ(recipes.size() * 2, std::size(kClips)) << "a clip came or went: the table lists each at two seeds";
    for (const Expected& e : kClips) {
        SCOPED_TRACE(std::string(e.name) + " seed " + std::to_string(e.seed));
        auto r = std::find_if(recipes.begin(), recipes.end(), [&](const auto& x) { return x.name == e.name; });
        ASSERT_NE(r, recipes.end());
        EXPECT_EQ(r->loops, e.loops);
        ClipRef clip = r->make(e.seed);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->name, e.name);
        EXPECT_EQ(clip->sampleRate, e.rate);
        EXPECT_EQ(clip->samples.size(), e.samples);
        EXPECT_EQ(SampleHash(clip->samples), e.hash);
    }
    // The library hands out the same clip the recipe makes.
    AudioLibrary::Clear();
    EXPECT_EQ(SampleHash(AudioLibrary::Get("car_engine")->samples), SampleHash(Make("car_engine", 1)->samples));
}

}  // namespace

// A track is megabytes of samples: the library makes it when it is wanted, shares it while it is
// held and keeps nothing once the playlist let go, while short clips stay made. What it hands out
// is sample for sample the track of the table above.
TEST(SoundRecipesTest, AMusicTrackIsMadeWhenWantedAndNotKeptOnceLetGo)
{
    RegisterGameSounds();
    AudioLibrary::SetSeed(1);
    EXPECT_TRUE(AudioLibrary::MadeWhenWanted("music_rain_2"));
    EXPECT_FALSE(AudioLibrary::MadeWhenWanted("rain_loop"));
    ClipRef track = AudioLibrary::Get("music_rain_2");
    ASSERT_TRUE(track);
    EXPECT_EQ(track->samples.size(), 1642725u);
    EXPECT_EQ(SampleHash(track->samples), 0x61da27f54c214230ull);
    EXPECT_EQ(AudioLibrary::Get("music_rain_2"), track) << "shared while held";
    std::weak_ptr<const AudioClip> trackGone = track;
    std::weak_ptr<const AudioClip> clickKept = AudioLibrary::Get("ui_click");
    track.reset();
    EXPECT_TRUE(trackGone.expired()) << "the library keeps no track nobody plays";
    EXPECT_FALSE(clickKept.expired());
}
