// WAV encoding round trips and malformed files refused with one clear reason.

#include "engine/audio/WavFile.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

// Writes v in little-endian order, as WAV stores its numbers: 32000, or 0x7D00, becomes 00 7D 00
// 00. It overwrites in place without a bounds check, so b must already hold at + 4 bytes.
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

TEST(WavFileTest, RoundTripKeepsSamplesRateAndLength)
{
    AudioClip clip("ramp", {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 0.25f}, 22050);
    ClipRef back = WavFile::Decode(WavFile::Encode(clip), "ramp");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->sampleRate, 22050);
    ASSERT_EQ(back->samples.size(), clip.samples.size());
    // The tolerance is just over one 16-bit step (1/32768), which leaves room for rounding, also
    // at the two full-scale samples.
    for (std::size_t i = 0; i < clip.samples.size(); ++i) EXPECT_NEAR(back->samples[i], clip.samples[i], 1.0 / 32000);
}

TEST(WavFileTest, StereoIsMixedToMono)
{
    AudioClip mono("x", {0.5f, 0.5f}, 8000);
    // Two mono 16-bit samples take four bytes, exactly one stereo frame, so the data size in the
    // header stays right. The channel count, byte rate and frame size do have to change.
    std::vector<std::uint8_t> b = WavFile::Encode(mono);  // rewrite the header as 2 channels, 1 frame
    b[22] = 2;
    Put32(b, 28, 8000 * 4);
    b[32] = 4;
    b[44] = 0x00;
    b[45] = 0x40;  // left 0.5
    b[46] = 0x00;
    b[47] = 0x00;  // right 0
    ClipRef clip = WavFile::Decode(b, "x");
    ASSERT_TRUE(clip);
    ASSERT_EQ(clip->samples.size(), 1u);
    // Bytes 00 40 are 0x4000, or 16384 / 32768 = 0.5, and averaging with the silent right channel
    // gives 0.25.
    EXPECT_NEAR(clip->samples[0], 0.25f, 1e-4);
}

TEST(WavFileTest, MalformedFilesAreRefusedWithTheReason)
{
    const std::vector<std::uint8_t> good = WavFile::Encode(AudioClip("x", std::vector<float>(100, 0.1f), 8000));
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        const char* reason;
    };
    // Each case spoils one thing in a good file of 44 header and 200 sample bytes. Cutting at 36
    // keeps the whole fmt chunk (12 + 8 + 16) and drops the data chunk, while a size of 5000
    // reaches far beyond the 244 bytes.
    const Case cases[] = {
        {"empty", [](auto& b) { b.clear(); }, "not a RIFF/WAVE file"},
        {"wrong magic", [](auto& b) { b[8] = 'X'; }, "not a RIFF/WAVE file"},
        {"float samples", [](auto& b) { b[20] = 3; }, "format tag 3 is not PCM"},
        {"8-bit", [](auto& b) { b[34] = 8; }, "8-bit samples"},
        {"no channels", [](auto& b) { b[22] = 0; }, "zero channels"},
        {"no data", [](auto& b) { b.resize(36); }, "no data chunk"},
        {"fmt past the end", [](auto& b) { Put32(b, 16, 5000); }, "runs past the end"},
        {"no fmt", [](auto& b) { b[12] = 'j'; }, "no fmt chunk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy each time, so damage from one case cannot hide the reason expected in the
        // next.
        std::vector<std::uint8_t> bytes = good;
        c.damage(bytes);
        std::string error;
        EXPECT_FALSE(WavFile::Decode(bytes, "x", &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(WavFileTest, LoadLogsOneErrorNamingTheFile)
{
    std::string path = std::string(MF_BINARY_DIR) + "/broken_test.wav";
    // The temporary stream closes at the end of this statement, so the text is on disk before Load
    // reads it.
    std::ofstream(path) << "this is not a sound";
    LogCapture log;
    EXPECT_FALSE(WavFile::Load(path));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].first, LogLevel::Error);
    EXPECT_NE(log.Lines()[0].second.find(path + ": not a RIFF/WAVE file"), std::string::npos);
    std::remove(path.c_str());

    // The file is gone now, so this is the other failure. The same capture still holds the first
    // error, hence a search instead of a line count.
    EXPECT_FALSE(WavFile::Load(path));
    EXPECT_TRUE(log.Contains("cannot open"));
}

// A read that fails part way (a folder where the file should be) is the file's error, not a throw.
TEST(WavFileTest, AReadFailureIsOneErrorNamingTheFile)
{
    const std::string folder = std::string(MF_BINARY_DIR) + "/folder_test.wav";
    // Does not fail if the folder is left from an earlier run.
    std::filesystem::create_directories(folder);
    LogCapture log;
    EXPECT_FALSE(WavFile::Load(folder));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].second.find(folder + ": "), std::string::npos) << log.Lines()[0].second;
}

}  // namespace
