// The clip library: recipes registered by name, clips made once and shared, added clips over
// recipes; and the music composer's machinery on a track the test describes.

#include "engine/audio/AudioLibrary.h"
#include "engine/audio/MusicComposer.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A recipe whose clip is one sample, the seed, so the test sees which seed made it; counts its makes.
int makes = 0;
void RegisterTestTone(const std::string& name, float scale = 1)
{
    AudioLibrary::RegisterRecipe({name, "a test tone", false, [name, scale](std::uint64_t seed) {
                                      ++makes;
                                      return std::make_shared<AudioClip>(name, std::vector<float>{float(seed) * scale},
                                                                         8000);
                                  }});
}

TEST(AudioLibraryTest, RecipesAreMadeOnceAndSharedByName)
{
    AudioLibrary::Clear();
    RegisterTestTone("test_tone_a");
    RegisterTestTone("test_tone_b");
    makes = 0;
    ClipRef a = AudioLibrary::Get("test_tone_a");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->samples, std::vector<float>{1.0f}) << "seed 1 by default";
    EXPECT_EQ(AudioLibrary::Get("test_tone_a"), a);
    EXPECT_EQ(makes, 1);

    AudioLibrary::SetSeed(3);
    EXPECT_EQ(AudioLibrary::Get("test_tone_a")->samples, std::vector<float>{3.0f});

    auto custom = std::make_shared<AudioClip>("test_tone_a", std::vector<float>(10, 0.1f), 8000);
    AudioLibrary::Add(custom);  // an added clip wins over the recipe
    EXPECT_EQ(AudioLibrary::Get("test_tone_a"), custom);
    AudioLibrary::Clear();
    EXPECT_NE(AudioLibrary::Get("test_tone_a"), custom);
    EXPECT_TRUE(AudioLibrary::HasRecipe("test_tone_a")) << "recipes outlive Clear";

    // Registering a name again takes the new recipe in the old one's place.
    auto place = [](const std::string& name) {
        auto names = AudioLibrary::Names();
        return std::find(names.begin(), names.end(), name) - names.begin();
    };
    auto before = place("test_tone_a");
    RegisterTestTone("test_tone_a", 2);
    AudioLibrary::Clear();
    EXPECT_EQ(place("test_tone_a"), before);
    EXPECT_LT(place("test_tone_a"), place("test_tone_b"));
    EXPECT_EQ(AudioLibrary::Get("test_tone_a")->samples, std::vector<float>{2.0f});

    LogCapture log;
    EXPECT_FALSE(AudioLibrary::Get("no_such_sound"));
    EXPECT_EQ(log.Count("no clip named 'no_such_sound'"), 1);
    EXPECT_FALSE(AudioLibrary::Has("no_such_sound"));
    AudioLibrary::RegisterRecipe({"test_nothing", "no way to make it", false, {}});
    EXPECT_EQ(log.Count("a recipe needs a name and a way to make it"), 1);
    EXPECT_FALSE(AudioLibrary::Has("test_nothing"));
}

TEST(MusicComposerTest, ARegisteredTrackIsComposedByNameAndATrackWithoutChordsIsNot)
{
    AudioLibrary::Clear();
    const MusicComposer::Track track{"test_music", "a test piece", 60, false, 120, 4, {0, 3, 4, 0}, true};
    MusicComposer::Register(track);
    ClipRef clip = AudioLibrary::Get("test_music");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->sampleRate, MusicComposer::kRate);
    EXPECT_NEAR(clip->Length(), 4 * 2.0f + 2.5f, 0.01f) << "four bars of 2 s and the ring-out";
    EXPECT_EQ(MusicComposer::Compose(track, 1)->samples, clip->samples);
    EXPECT_NE(MusicComposer::Compose(track, 2)->samples, clip->samples);

    MusicComposer::Track noChords = track, noBars = track, noTempo = track;
    noChords.progression.clear();
    noBars.bars = 0;
    noTempo.bpm = 0;
    for (const MusicComposer::Track& bad : {noChords, noBars, noTempo}) EXPECT_FALSE(MusicComposer::Compose(bad, 1));
}

}  // namespace
