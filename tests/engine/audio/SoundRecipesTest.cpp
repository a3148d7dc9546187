// The synthesised clips: deterministic for a seed, audible, of the lengths the game expects.

#include "engine/audio/SoundRecipes.h"
#include "engine/audio/AudioLibrary.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Range {
    float shortest, longest;
};

Range ExpectedLength(const std::string& name)
{
    auto is = [&](const char* prefix) { return name.rfind(prefix, 0) == 0; };
    if (is("footstep_")) return {0.2f, 0.5f};
    if (is("music_")) return {20, 40};
    if (name == "rain_loop") return {8, 8};
    if (name == "car_engine_loop") return {2, 2};
    if (name == "ui_click") return {0.02f, 0.1f};
    if (is("pick_")) return {0.1f, 1.0f};
    if (name == "mushroom_grab") return {0.2f, 0.3f};
    if (is("mushroom_")) return {0.35f, 0.45f};
    if (name == "new_kind_chime") return {1, 2.5f};
    if (is("creature_")) return {0.3f, 1.6f};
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

TEST(SoundRecipesTest, SameSeedSameSamplesOtherSeedOtherSound)
{
    for (const char* name : {"footstep_forest_1", "creature_attack", "rain_loop", "music_forest_3"}) {
        SCOPED_TRACE(name);
        ClipRef a = SoundRecipes::Make(name, 7), b = SoundRecipes::Make(name, 7), c = SoundRecipes::Make(name, 8);
        EXPECT_EQ(a->samples, b->samples);
        EXPECT_NE(a->samples, c->samples);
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
