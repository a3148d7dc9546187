// Sources on the null device, stepped with a fixed 1/60 s frame time.

#include "engine/audio/AudioServer.h"
#include "engine/audio/NullAudio.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Drives AudioServer on a NullAudio device in fixed frames and checks how long clips play and what
// gain and pitch reach the device. Tone makes clips of a known length, so play times can be
// counted in frames of this step: 0.5 s is 30 frames. The source has one main clip with a play
// position, plus one-shots that run beside it. Only Frames moves time; the other calls act at once
// and can be checked without a step.
constexpr float kDt = 1.0f / 60.0f;

// The sample count is the length times 48000, so a clip lasts exactly the given seconds at normal
// pitch.
ClipRef Tone(const std::string& name, float seconds)
{
    return std::make_shared<AudioClip>(name, std::vector<float>(std::size_t(seconds * 48000), 0.5f), 48000);
}

struct Fixture : ::testing::Test {
    NullAudio* device = nullptr;
    std::unique_ptr<AudioServer> audio;
    int source = 0;

    void SetUp() override
    {
        auto null = std::make_unique<NullAudio>();
        // Taken before the move, which leaves the unique_ptr empty. The server owns the device, so
        // this pointer is valid only as long as audio is.
        device = null.get();
        audio = std::make_unique<AudioServer>(std::move(null));
        source = audio->CreateSource();
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) audio->Update(kDt);
    }
};

using AudioServerTest = Fixture;

TEST_F(AudioServerTest, ClipPlaysForExactlyItsLengthThenStops)
{
    struct Case {
        float seconds;
        int framesPlaying;
    };
    // One frame short of the length each time: 1 s is 60 frames, so the clip still plays after 59
    // and ends on the 60th.
    for (Case c : {Case{1.0f, 59}, Case{0.5f, 29}, Case{0.25f, 14}}) {
        SCOPED_TRACE(c.seconds);
        int ended = 0;
        audio->onClipEnded = [&](int id) { ended += id == source; };
        audio->SetClip(source, Tone("tone", c.seconds));
        audio->Play(source);
        Frames(c.framesPlaying);
        EXPECT_TRUE(audio->IsPlaying(source));
        EXPECT_NEAR(audio->Time(source), c.framesPlaying * kDt, 1e-4);
        EXPECT_EQ(ended, 0);
        Frames(1);
        EXPECT_FALSE(audio->IsPlaying(source));
        // An ended clip reports time 0, not its length, and the end is reported once, however many
        // frames follow.
        EXPECT_EQ(audio->Time(source), 0.0f);
        EXPECT_EQ(ended, 1);
        Frames(30);
        EXPECT_EQ(ended, 1);
    }
}

TEST_F(AudioServerTest, OneShotsOverlapWithoutTouchingTheMainClip)
{
    ClipRef music = Tone("music", 1.0f), step = Tone("step", 0.2f);
    audio->SetClip(source, music);
    audio->Play(source);
    Frames(6);
    audio->PlayOneShot(source, step);
    Frames(3);
    audio->PlayOneShot(source, step, 0.5f);
    EXPECT_EQ(audio->OneShotsPlaying(source), 2);
    EXPECT_EQ(audio->Clip(source), music);
    EXPECT_TRUE(audio->IsPlaying(source));
    EXPECT_NEAR(audio->Time(source), 9 * kDt, 1e-4);  // not restarted

    // The first one-shot is now 13 frames old and the second 10, so only the second is left; two
    // more frames bring it to its 12.
    Frames(10);  // the first one-shot (0.2 s = 12 frames) is over, the second not yet
    EXPECT_EQ(audio->OneShotsPlaying(source), 1);
    Frames(2);
    EXPECT_EQ(audio->OneShotsPlaying(source), 0);
    EXPECT_TRUE(audio->IsPlaying(source));
}

TEST_F(AudioServerTest, OneShotAloneDoesNotCountAsPlaying)
{
    audio->PlayOneShot(source, Tone("click", 0.1f));
    EXPECT_FALSE(audio->IsPlaying(source));
    EXPECT_EQ(audio->OneShotsPlaying(source), 1);
    EXPECT_EQ(audio->Clip(source), nullptr);
}

TEST_F(AudioServerTest, MuteSilencesButTimeRunsOn)
{
    audio->SetClip(source, Tone("music", 1.0f));
    audio->SetVolume(source, 0.8f);
    audio->Play(source);
    audio->PlayOneShot(source, Tone("step", 1.0f), 0.5f);
    Frames(30);
    audio->SetMute(source, true);
    // The device numbers voices from 1 in the order they started: the main clip is 1 and the
    // one-shot 2.
    for (int voice = 1; voice <= 2; ++voice) EXPECT_EQ(device->Gain(voice), 0.0f);
    Frames(20);
    EXPECT_TRUE(audio->IsPlaying(source));
    EXPECT_NEAR(audio->Time(source), 50 * kDt, 1e-4);
    audio->SetMute(source, false);
    EXPECT_FLOAT_EQ(device->Gain(1), 0.8f);
    // A one-shot's own volume multiplies the source's: 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(device->Gain(2), 0.4f);
    audio->SetMute(source, true);
    // 30 + 20 + 10 frames make up the full second.
    Frames(10);
    EXPECT_FALSE(audio->IsPlaying(source));  // ended when it would have, muted or not
}

TEST_F(AudioServerTest, PlayReplacesAndRestarts)
{
    ClipRef a = Tone("a", 1.0f), b = Tone("b", 0.5f);
    audio->SetClip(source, a);
    audio->Play(source);
    Frames(40);
    audio->Play(source);
    EXPECT_EQ(audio->Time(source), 0.0f);
    Frames(40);
    // 80 frames have passed in all, more than the 60 the clip lasts, so it can only still be
    // playing because Play started it over.
    EXPECT_TRUE(audio->IsPlaying(source));  // 40 frames into a fresh second

    audio->SetClip(source, b);  // a different clip stops the old one
    EXPECT_FALSE(audio->IsPlaying(source));
    audio->Play(source);
    Frames(29);
    EXPECT_TRUE(audio->IsPlaying(source));
    Frames(1);
    EXPECT_FALSE(audio->IsPlaying(source));
}

TEST_F(AudioServerTest, LoopKeepsPlayingUntilCleared)
{
    int ended = 0;
    audio->onClipEnded = [&](int) { ++ended; };
    audio->SetClip(source, Tone("rain", 0.5f));
    audio->SetLoop(source, true);
    audio->Play(source);
    Frames(75);  // two and a half passes
    EXPECT_TRUE(audio->IsPlaying(source));
    // 75 frames are 1.25 s. Time wraps at each 0.5 s pass, leaving 0.25 s, and passing the seam
    // does not report an end.
    EXPECT_NEAR(audio->Time(source), 0.25f, 1e-3);
    EXPECT_EQ(ended, 0);
    audio->SetLoop(source, false);  // finishes the pass it is in
    // Half a pass, 15 frames, is left when the loop is cleared.
    Frames(14);
    EXPECT_TRUE(audio->IsPlaying(source));
    Frames(1);
    EXPECT_FALSE(audio->IsPlaying(source));
    EXPECT_EQ(ended, 1);
}

TEST_F(AudioServerTest, StopAndDisableEndEverything)
{
    // Disable must come last: the checks after the loop rely on the source still being disabled.
    for (bool disable : {false, true}) {
        SCOPED_TRACE(disable ? "disable" : "stop");
        audio->SetClip(source, Tone("music", 1.0f));
        audio->Play(source);
        audio->PlayOneShot(source, Tone("step", 1.0f));
        int ended = 0;
        audio->onClipEnded = [&](int) { ++ended; };
        if (disable) audio->SetEnabled(source, false);
        else audio->Stop(source);
        EXPECT_FALSE(audio->IsPlaying(source));
        EXPECT_EQ(audio->OneShotsPlaying(source), 0);
        // A few frames, so that an end reported late would show up too.
        Frames(2);
        EXPECT_EQ(ended, 0);  // a stop is not an end
    }
    // A disabled source ignores play requests until enabled again.
    audio->Play(source);
    audio->PlayOneShot(source, Tone("step", 1.0f));
    EXPECT_FALSE(audio->IsPlaying(source));
    EXPECT_EQ(audio->OneShotsPlaying(source), 0);
    audio->SetEnabled(source, true);
    audio->Play(source);
    EXPECT_TRUE(audio->IsPlaying(source));
}

TEST_F(AudioServerTest, PitchIsThePlaybackRateOfTheClip)
{
    struct Case {
        float pitch;
        int framesPlaying;  // of a 1 s clip
    };
    // A 1 s clip takes 60 / pitch frames: 30 at pitch 2, 120 at 0.5 and 15 at 4. Each count is one
    // frame short of that.
    for (Case c : {Case{2.0f, 29}, Case{0.5f, 119}, Case{4.0f, 14}}) {
        SCOPED_TRACE(c.pitch);
        audio->SetPitch(source, c.pitch);
        audio->SetClip(source, Tone("tone", 1.0f));
        audio->Play(source);
        Frames(c.framesPlaying);
        EXPECT_TRUE(audio->IsPlaying(source));
        // The position is in seconds of the clip, not of real time: 29 frames at pitch 2 are about
        // 0.967 s.
        EXPECT_NEAR(audio->Time(source), c.framesPlaying * kDt * c.pitch, 1e-4);
        Frames(1);
        EXPECT_FALSE(audio->IsPlaying(source));
    }
    // A change while playing goes on from where the clip is, at the new rate.
    audio->SetPitch(source, 1);
    audio->Play(source);
    Frames(30);
    audio->SetPitch(source, 2);
    Frames(6);
    // 30 frames at pitch 1 give 0.5 s and 6 frames at pitch 2 give 0.2 s more.
    EXPECT_NEAR(audio->Time(source), 0.7f, 1e-4);
}

TEST_F(AudioServerTest, PitchIsClampedAndReachesEveryVoice)
{
    struct Case {
        // Pitch is kept within 0.25 to 4, and NaN becomes 1. The NaN case follows one that leaves
        // 0.25, so a kept old value would not pass for the reset to 1.
        float asked, kept;
    };
    audio->SetClip(source, Tone("music", 10.0f));
    audio->Play(source);
    audio->PlayOneShot(source, Tone("step", 10.0f));
    for (Case c :
         {Case{1.5f, 1.5f}, Case{10, 4}, Case{0.1f, 0.25f}, Case{-2, 0.25f}, Case{NAN, 1}, Case{0.25f, 0.25f}}) {
        SCOPED_TRACE(c.asked);
        audio->SetPitch(source, c.asked);
        EXPECT_FLOAT_EQ(audio->Pitch(source), c.kept);
        for (int voice = 1; voice <= 2; ++voice) EXPECT_FLOAT_EQ(device->Pitch(voice), c.kept);
    }
}

TEST_F(AudioServerTest, OneShotStartedAfterAPitchChangePlaysAtIt)
{
    audio->SetClip(source, Tone("music", 5.0f));
    audio->Play(source);
    audio->SetPitch(source, 2);
    audio->PlayOneShot(source, Tone("step", 0.5f));
    EXPECT_FLOAT_EQ(device->Pitch(2), 2.0f);
    Frames(14);  // 0.5 s of clip takes 15 frames at twice the rate
    EXPECT_EQ(audio->OneShotsPlaying(source), 1);
    Frames(1);
    EXPECT_EQ(audio->OneShotsPlaying(source), 0);
    // The main clip ran 15 frames at twice the rate, so it stands where 30 normal frames would
    // have taken it.
    EXPECT_NEAR(audio->Time(source), 30 * kDt, 1e-4);
}

TEST_F(AudioServerTest, DestroyedSourceAnswersAsAbsent)
{
    audio->SetClip(source, Tone("music", 1.0f));
    audio->Play(source);
    audio->DestroySource(source);
    EXPECT_FALSE(audio->Exists(source));
    EXPECT_FALSE(audio->IsPlaying(source));
    audio->Play(source);  // harmless
    int other = audio->CreateSource();
    // The id of a destroyed source is not handed out again here, so a caller still holding the old
    // one cannot reach the new source by mistake.
    EXPECT_NE(other, source);
    EXPECT_FALSE(audio->IsPlaying(other));
}

}  // namespace
