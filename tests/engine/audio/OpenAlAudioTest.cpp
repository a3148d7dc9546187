// The OpenAL backend rendered into memory through the loopback device: panning, 2D, mute and pitch.

#include "engine/audio/OpenAlAudio.h"
#include "engine/audio/AudioServer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

constexpr int kRate = 44100;

// Makes a mono tone at half of full scale. The sample count is truncated, so 1 s gives exactly
// 44100 samples, and each phase is worked out from the index so that rounding errors do not build
// up.
ClipRef Sine(float hz, float seconds)
{
    std::vector<float> s(std::size_t(seconds * kRate));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = 0.5f * float(std::sin(2 * std::numbers::pi * hz * double(i) / kRate));
    return std::make_shared<AudioClip>("sine", std::move(s), kRate);
}

struct Levels {
    double left = 0, right = 0;
};

// Takes interleaved left and right samples and returns the root mean square of each channel. It
// needs at least one frame, since an empty buffer divides zero by zero and gives NaN.
Levels Rms(const std::vector<float>& stereo)
{
    Levels l;
    for (std::size_t i = 0; i + 1 < stereo.size(); i += 2) {
        l.left += double(stereo[i]) * stereo[i];
        l.right += double(stereo[i + 1]) * stereo[i + 1];
    }
    double frames = double(stereo.size() / 2);
    return {std::sqrt(l.left / frames), std::sqrt(l.right / frames)};
}

struct Rendered {
    Levels levels;
    float time = 0;
};

// Plays a 440 Hz tone on one source for a quarter of a second of rendered mix.
Rendered Render(Vec3 position, float spatialBlend, bool mute, float pitch = 1)
{
    auto device = OpenAlAudio::OpenLoopback(kRate);
    // Returns all zeros without a loopback device, which is why the tests that call this check for
    // one first and skip.
    if (!device) return {};
    // Kept for Render below, because the server takes over the device on the next line. It is
    // valid only as long as that server lives.
    OpenAlAudio* al = device.get();
    AudioServer audio(std::move(device));
    // Looking along -Z with +Y up puts +X on the listener's right, so the sign of a position's x
    // picks the louder speaker.
    audio.SetListener(Vec3(0), Vec3(0, 0, -1), Vec3(0, 1, 0));
    int source = audio.CreateSource();
    audio.SetClip(source, Sine(440, 1.0f));
    audio.SetPosition(source, position);
    audio.SetSpatialBlend(source, spatialBlend);
    audio.SetMute(source, mute);
    audio.SetPitch(source, pitch);
    audio.Play(source);
    Rendered r;
    r.levels = Rms(al->Render(kRate / 4));
    // Read after the mix is rendered, since the source moves on with the samples drawn: 11025
    // frames at 44100 Hz are 0.25 s at pitch 1.
    r.time = audio.Time(source);
    return r;
}

TEST(OpenAlAudioTest, LoopbackPansThreeDimensionalSources)
{
    if (!OpenAlAudio::OpenLoopback(kRate)) GTEST_SKIP() << "no loopback device in this OpenAL";
    Levels left = Render(Vec3(-3, 0, 0), 1, false).levels;
    Levels right = Render(Vec3(3, 0, 0), 1, false).levels;
    // A floor on the level, because the ratio below could also hold for two channels that are
    // almost silent.
    EXPECT_GT(left.left, 0.02);
    EXPECT_GT(left.left, 2 * left.right);
    EXPECT_GT(right.right, 2 * right.left);

    Levels near = Render(Vec3(0, 0, -1), 1, false).levels;
    Levels far = Render(Vec3(0, 0, -20), 1, false).levels;
    EXPECT_GT(near.left, 5 * far.left);  // falls off with distance

    // Thirty units to the left would be faint and one-sided in 3D. With a blend of 0 both channels
    // must agree within 5 percent and stay at least half as loud as the 3D source 3 units away.
    Levels flat = Render(Vec3(-30, 0, 0), 0, false).levels;  // 2D ignores where it is
    EXPECT_NEAR(flat.left, flat.right, 0.05 * flat.left);
    EXPECT_GT(flat.left, left.left * 0.5);
}

TEST(OpenAlAudioTest, LoopbackMuteIsSilentWhileTimeRuns)
{
    if (!OpenAlAudio::OpenLoopback(kRate)) GTEST_SKIP() << "no loopback device in this OpenAL";
    Rendered muted = Render(Vec3(0), 0, true);
    EXPECT_LT(muted.levels.left + muted.levels.right, 1e-6);
    EXPECT_NEAR(muted.time, 0.25f, 0.03f);
}

TEST(OpenAlAudioTest, LoopbackPitchIsThePlaybackRate)
{
    if (!OpenAlAudio::OpenLoopback(kRate)) GTEST_SKIP() << "no loopback device in this OpenAL";
    // A quarter of a second of output should advance the clip by 0.125 s at pitch 0.5 and by 0.5 s
    // at pitch 2. Both stay inside the 1 s tone, so its end does not cut the time short.
    for (float pitch : {0.5f, 2.0f}) {
        SCOPED_TRACE(pitch);
        EXPECT_NEAR(Render(Vec3(0), 0, false, pitch).time, 0.25f * pitch, 0.03f);
    }
}

TEST(OpenAlAudioTest, OpensTheNullDriverDevice)
{
    const char* drivers = std::getenv("ALSOFT_DRIVERS");
    // The null test comes first because a std::string must not be built from a null pointer.
    if (!drivers || std::string(drivers) != "null") GTEST_SKIP() << "needs ALSOFT_DRIVERS=null";
    auto backend = AudioBackend::Open();
    // The name tells that Open gave the OpenAL backend and not another one.
    EXPECT_STREQ(backend->Name(), "openal");
    AudioServer audio(std::move(backend));
    int source = audio.CreateSource();
    audio.SetClip(source, Sine(440, 1.0f));
    audio.Play(source);
    EXPECT_TRUE(audio.IsPlaying(source));
}

}  // namespace
