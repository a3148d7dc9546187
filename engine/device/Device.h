#pragma once
// The services of the phone the game runs on: platform, system language, tilt, the browser and
// quitting. Static and main-thread only; the backend is chosen once at start-up.

#include "engine/core/Math.h"
#include "engine/device/DeviceBackend.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Device {
public:
    static void UseBackend(std::unique_ptr<DeviceBackend> backend);  // at start-up; nullptr = the null one
    static void Reset();  // back to the start-up state with the null backend (tests)

    // platform
    static bool IsAndroid();  // built for Android

    // language
    // "en", "ru", "uk", "zh-Hans" or "zh-Hant" for those languages, any other locale as given
    // ("de_DE"), "" when nothing is known. The override, when set, stands in for the system's.
    static std::string SystemLanguage();
    static bool SetLanguageOverride(std::string_view locale);  // --lang; "" clears; false if malformed
    using LocaleSource = std::function<std::vector<std::string>()>;
    static void SetLocaleSource(LocaleSource source);        // preferred locales, best first; nullptr = SDL's
    static std::string LanguageOf(std::string_view locale);  // one locale as SystemLanguage maps it

    // tilt: in g, where gravity points in the screen's axes (x right, y up the screen, z out of it)
    static Vec3 Accelerometer();           // the sensor when there is one, else the stand-in
    static void SetAccelerometer(Vec3 g);  // the stand-in; starts at (0, 0, -1), lying flat face up

    // browser
    static bool IsOpenableURL(std::string_view address);  // http:// or https://, a host, no spaces or controls
    static bool OpenURL(std::string_view address);        // refused with a warning unless openable
    static void SetURLRecordOnly(bool recordOnly);        // record addresses without launching anything
    static const std::string& LastOpenedURL();            // as given; "" before the first
    static int OpenedURLCount();

    // quitting
    static void Quit();  // asks the frame loop to stop after this frame
    static bool QuitRequested();
};
