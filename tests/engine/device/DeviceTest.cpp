/*
 * Exercises Device's static interface: which addresses it opens, how it turns locales into
 * language codes, where its accelerometer readings come from, and what quitting does. Device keeps
 * its state between calls, so the fixture resets it around each test, and a test installs just the
 * backend, locale source or override it needs. The fake backend writes launches into a vector
 * owned by the test, so what Device reports as opened can be compared with what reached the
 * browser. Captured log lines show that refusals are reported.
 */
#include "engine/device/Device.h"

#include "engine/core/Log.h"
#include "engine/device/SdlDeviceBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {
// A device whose sensor and browser the test controls.
struct FakeBackend : DeviceBackend {
    // Empty means no sensor: ReadAccelerometer then returns false and leaves g as it was.
    std::optional<Vec3> sensor;
    // Borrowed, not owned: the vector is a local of the test body and is gone by TearDown, so
    // nothing may open an address through this backend after the body ends.
    std::vector<std::string>* launched;
    explicit FakeBackend(std::vector<std::string>* launched) : launched(launched) {}
    bool ReadAccelerometer(Vec3& g) override
    {
        if (sensor) g = *sensor;
        return sensor.has_value();
    }
    bool LaunchBrowser(const std::string& address) override
    {
        launched->push_back(address);
        return true;
    }
};

class DeviceTest : public testing::Test {
protected:
    // Resetting on both sides keeps a test from inheriting state or leaving any behind, even when
    // a failed ASSERT ends its body early.
    void SetUp() override { Device::Reset(); }
    void TearDown() override { Device::Reset(); }
};
}  // namespace

TEST_F(DeviceTest, OpensOnlyWellFormedHttpAddresses)
{
    struct Case {
        std::string address;
        bool opens;
    };
    // The order counts: the five addresses that open come first and the Cyrillic one is the fifth,
    // which the checks after the loop rely on. The row with a zero byte passes its length, 22 (20
    // characters of address, the zero and the x), because a plain literal would end before the
    // zero.
    const Case cases[] = {
        {"http://example.com", true},
        {"https://en.wikipedia.org/wiki/Amanita_muscaria", true},
        {"HTTPS://EXAMPLE.COM/A?b=1#c", true},
        {"hTtP://example.com:8080/", true},
        {"https://ru.wikipedia.org/wiki/Мухомор", true},
        {"ftp://example.com/file", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"intent://scan/#Intent;scheme=zxing;end", false},
        {"mailto:someone@example.com", false},
        {"example.com", false},
        {"", false},
        {"https://", false},
        {"https:///path", false},
        {"http:/example.com", false},
        {"https://example.com/a b", false},
        {" https://example.com", false},
        {"https://example.com/\n", false},
        {"https://example.com/\tx", false},
        {std::string("https://example.com/\0x", 22), false},
        {"https://example.com/\xFF", false},
    };
    std::vector<std::string> launched;
    Device::UseBackend(std::make_unique<FakeBackend>(&launched));
    for (const Case& c : cases) {
        LogCapture log;
        // Taken before the call, to show that a refused address leaves the last opened one in
        // place.
        std::string before = Device::LastOpenedURL();
        EXPECT_EQ(Device::IsOpenableURL(c.address), c.opens) << c.address;
        EXPECT_EQ(Device::OpenURL(c.address), c.opens) << c.address;
        // What is remembered is the address as given, even where the browser gets a
        // percent-encoded form.
        EXPECT_EQ(Device::LastOpenedURL(), c.opens ? c.address : before);
        // Both calls above see the bad address, yet together they may log one refusal only.
        EXPECT_EQ(log.Count("not opening"), c.opens ? 0 : 1) << c.address;
        // The parameter has to be unsigned: where char is signed, the UTF-8 bytes of Cyrillic
        // letters would be negative and fail the first comparison. 0xFF never occurs in valid
        // UTF-8, so finding it means a raw byte was copied into the log.
        auto printable = [](unsigned char ch) { return ch >= 0x20 && ch != 0x7F && ch != 0xFF; };
        for (const auto& [level, line] : log.Lines())
            EXPECT_TRUE(std::all_of(line.begin(), line.end(), printable)) << "control and broken bytes are spelt out";
    }
    EXPECT_EQ(Device::OpenedURLCount(), 5);
    // An ASSERT, since launched[4] below must exist.
    ASSERT_EQ(launched.size(), 5u);
    // Escaping works on UTF-8 bytes, not letters: the seven Cyrillic letters take two bytes each
    // and become fourteen escapes, the first letter giving %D0%9C.
    EXPECT_EQ(launched[4], "https://ru.wikipedia.org/wiki/%D0%9C%D1%83%D1%85%D0%BE%D0%BC%D0%BE%D1%80");
}

TEST_F(DeviceTest, RecordOnlyModeAndTheNullDeviceLaunchNothing)
{
    std::vector<std::string> launched;
    Device::UseBackend(std::make_unique<FakeBackend>(&launched));
    // In this mode OpenURL still succeeds, logs and records the address; just the backend call is
    // left out, which the empty vector proves.
    Device::SetURLRecordOnly(true);
    LogCapture log;
    EXPECT_TRUE(Device::OpenURL("https://example.com/amanita"));
    EXPECT_TRUE(launched.empty());
    EXPECT_EQ(Device::LastOpenedURL(), "https://example.com/amanita");
    EXPECT_TRUE(log.Contains("Device: opening https://example.com/amanita"));  // what play scripts expect

    // Reset ends record-only mode, removes the fake and clears the history, so the next opening
    // counts as the first.
    Device::Reset();
    EXPECT_EQ(Device::LastOpenedURL(), "");
    EXPECT_TRUE(Device::OpenURL("https://example.com/boletus"));
    EXPECT_EQ(Device::LastOpenedURL(), "https://example.com/boletus");
    EXPECT_EQ(Device::OpenedURLCount(), 1);
}

TEST_F(DeviceTest, MapsTheSystemLocaleToALanguageCode)
{
    struct Case {
        std::vector<std::string> locales;
        std::string language;
    };
    // Either separator and any letter case are accepted, and an encoding suffix is dropped. For
    // Chinese a script decides if given, otherwise the region does: zh_TW.UTF-8 loses its suffix,
    // and TW then selects zh-Hant.
    const Case cases[] = {
        {{"en_US"}, "en"},
        {{"en"}, "en"},
        {{"ru_RU", "ru", "en"}, "ru"},  // the first preference decides
        {{"uk_UA"}, "uk"},
        {{"UK-ua"}, "uk"},
        {{"zh_CN"}, "zh-Hans"},
        {{"zh_SG"}, "zh-Hans"},
        {{"zh"}, "zh-Hans"},
        {{"zh_TW"}, "zh-Hant"},
        {{"zh_HK"}, "zh-Hant"},
        {{"zh_MO"}, "zh-Hant"},
        {{"zh-Hant"}, "zh-Hant"},
        {{"zh-Hans-HK"}, "zh-Hans"},  // a script given beats the region's usual one
        {{"zh_TW.UTF-8"}, "zh-Hant"},
        {{"de_DE"}, "de_DE"},  // languages the game has no table for come back as given
        {{"pt-BR"}, "pt-BR"},
        {{"C"}, ""},
        {{""}, ""},
        {{}, ""},
    };
    for (const Case& c : cases) {
        // The lambda refers to the row instead of copying it, so the language must not be queried
        // through it once the table is gone.
        Device::SetLocaleSource([&] { return c.locales; });
        // The last row has no locales, so reading locales[0] for the message needs the check.
        EXPECT_EQ(Device::SystemLanguage(), c.language) << (c.locales.empty() ? "(none)" : c.locales[0]);
    }
}

TEST_F(DeviceTest, LanguageOverrideStandsInForTheSystem)
{
    Device::SetLocaleSource([] { return std::vector<std::string>{"en_US"}; });
    EXPECT_TRUE(Device::SetLanguageOverride("ru"));
    EXPECT_EQ(Device::SystemLanguage(), "ru");
    // An override goes through the same mapping as a system locale.
    EXPECT_TRUE(Device::SetLanguageOverride("zh_TW"));
    EXPECT_EQ(Device::SystemLanguage(), "zh-Hant");

    LogCapture log;
    // The code is refused whole, not cut down to its valid start "ru".
    EXPECT_FALSE(Device::SetLanguageOverride("ru; rm -rf"));
    EXPECT_EQ(log.Count("not a language code"), 1);
    EXPECT_EQ(Device::SystemLanguage(), "zh-Hant");  // a bad code leaves the last good one

    // An empty override is accepted and lifts the earlier one, so the en_US source decides again.
    EXPECT_TRUE(Device::SetLanguageOverride(""));
    EXPECT_EQ(Device::SystemLanguage(), "en");
}

TEST_F(DeviceTest, AccelerometerFallsBackToTheStandIn)
{
    EXPECT_EQ(Device::Accelerometer(), Vec3(0, 0, -1));  // lying flat, face up
    Device::SetAccelerometer(Vec3(0.3f, -0.9f, -0.2f));
    EXPECT_EQ(Device::Accelerometer(), Vec3(0.3f, -0.9f, -0.2f));

    LogCapture log;
    // One bad component rejects the whole vector, and each rejection logs one line, hence the
    // count of two.
    Device::SetAccelerometer(Vec3(NAN, 0, 0));
    Device::SetAccelerometer(Vec3(0, INFINITY, 0));
    EXPECT_EQ(log.Count("finite"), 2);
    EXPECT_EQ(Device::Accelerometer(), Vec3(0.3f, -0.9f, -0.2f));

    std::vector<std::string> launched;
    auto backend = std::make_unique<FakeBackend>(&launched);
    // Set before the move, after which this pointer is null.
    backend->sensor = Vec3(0.5f, 0, -0.8f);
    Device::UseBackend(std::move(backend));
    EXPECT_EQ(Device::Accelerometer(), Vec3(0.5f, 0, -0.8f));  // a real sensor wins

    Device::Reset();
    EXPECT_EQ(Device::Accelerometer(), Vec3(0, 0, -1));
}

TEST_F(DeviceTest, SensorReadingsFollowTheScreenOrientation)
{
    struct Case {
        SDL_DisplayOrientation orientation;
        Vec3 screen;
    };
    // Three different magnitudes, so that a swapped axis shows up as clearly as a wrong sign.
    const Vec3 portrait(1, 2, 3);  // right, up and out of a phone held upright
    // Turning the screen changes x and y and leaves z alone. Landscape maps (x, y) to (-y, x), so
    // (1, 2) becomes (-2, 1), and its flipped form negates both. An unknown orientation counts as
    // portrait.
    const Case cases[] = {
        {SDL_ORIENTATION_PORTRAIT, {1, 2, 3}},           {SDL_ORIENTATION_UNKNOWN, {1, 2, 3}},
        {SDL_ORIENTATION_LANDSCAPE, {-2, 1, 3}},  // the phone's right edge is the screen's top
        {SDL_ORIENTATION_LANDSCAPE_FLIPPED, {2, -1, 3}}, {SDL_ORIENTATION_PORTRAIT_FLIPPED, {-1, -2, 3}},
    };
    for (const Case& c : cases) EXPECT_EQ(SdlDeviceBackend::ToScreenAxes(portrait, c.orientation), c.screen);

    // Debian's SDL has no sensors: the real device answers with the stand-in too.
    Device::UseBackend(std::make_unique<SdlDeviceBackend>());
    Device::SetAccelerometer(Vec3(0.25f, 0, -1));
    EXPECT_EQ(Device::Accelerometer(), Vec3(0.25f, 0, -1));
}

TEST_F(DeviceTest, QuitOnlyRaisesTheFlag)
{
    EXPECT_FALSE(Device::IsAndroid());
    EXPECT_FALSE(Device::QuitRequested());
    // Called twice to show that a repeated request keeps the flag raised and does not toggle it.
    Device::Quit();
    Device::Quit();
    EXPECT_TRUE(Device::QuitRequested());  // and the process is still here to see it
    Device::Reset();
    EXPECT_FALSE(Device::QuitRequested());
}
