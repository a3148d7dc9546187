// The synthesised clips: deterministic for a seed, audible, of the lengths the game expects.

#include "engine/audio/SoundRecipes.h"
#include "engine/audio/AudioLibrary.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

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
    ASSERT_GE(SoundRecipes::All().size(), 25u);
    for (const SoundRecipes::Recipe& r : SoundRecipes::All()) {
        SCOPED_TRACE(r.name);
        ClipRef clip = SoundRecipes::Make(r.name, 1);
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
        ASSERT_TRUE(SoundRecipes::Has(name));
        for (std::uint64_t seed : {1u, 5u}) {
            ClipRef clip = SoundRecipes::Make(name, seed);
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
        ClipRef a = SoundRecipes::Make(name, 7), b = SoundRecipes::Make(name, 7), c = SoundRecipes::Make(name, 8);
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
        ASSERT_TRUE(SoundRecipes::Has(boss));
        ClipRef b = SoundRecipes::Make(boss, 1), c = SoundRecipes::Make(small, 1);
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
        ClipRef clip = SoundRecipes::Make("car_engine", seed);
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
            ClipRef a = SoundRecipes::Make(kind + std::to_string(i), 1);
            ClipRef b = SoundRecipes::Make(kind + std::to_string(i + 1), 1);
            EXPECT_NE(a->samples, b->samples);
        }
}

TEST(AudioLibraryTest, ClipsAreMadeOnceAndSharedByName)
{
    AudioLibrary::Clear();
    ClipRef click = AudioLibrary::Get("ui_click");
    ASSERT_TRUE(click);
    EXPECT_EQ(AudioLibrary::Get("ui_click"), click);

    auto custom = std::make_shared<AudioClip>("ui_click", std::vector<float>(10, 0.1f), 8000);
    AudioLibrary::Add(custom);  // an added clip wins over the recipe
    EXPECT_EQ(AudioLibrary::Get("ui_click"), custom);
    AudioLibrary::Clear();
    EXPECT_NE(AudioLibrary::Get("ui_click"), custom);

    LogCapture log;
    EXPECT_FALSE(AudioLibrary::Get("no_such_sound"));
    EXPECT_EQ(log.Count("no clip named 'no_such_sound'"), 1);
    EXPECT_FALSE(AudioLibrary::Has("no_such_sound"));
    EXPECT_TRUE(AudioLibrary::Has("music_rain"));
}

}  // namespace
