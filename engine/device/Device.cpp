#include "engine/device/Device.h"

#include "engine/core/Log.h"
#include "engine/device/NullDeviceBackend.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {
struct DeviceState {
    // Never null: UseBackend swaps nullptr for the null backend, so callers dereference it
    // unchecked.
    std::unique_ptr<DeviceBackend> backend = std::make_unique<NullDeviceBackend>();
    std::string languageOverride;
    Device::LocaleSource localeSource;
    Vec3 standIn{0, 0, -1};
    bool recordOnly = false;
    std::string lastURL;
    int openedURLs = 0;
    bool quitRequested = false;
};

DeviceState& State()
{
    // Built on first use, so calls made during static initialisation find it ready.
    static DeviceState state;
    return state;
}

std::vector<std::string> SdlLocales()
{
    std::vector<std::string> out;
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (!locales) return out;
    // SDL ends the list with an entry whose language is null, and country may be null too: "en" or
    // "en_US". The strings are copied because SDL_free releases the list.
    for (SDL_Locale* l = locales; l->language; ++l)
        out.push_back(std::string(l->language) + (l->country ? std::string("_") + l->country : ""));
    SDL_free(locales);
    return out;
}

std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool ValidUtf8(std::string_view s);

// Addresses go into log lines with control characters and broken bytes spelt out, length bounded.
std::string Printable(std::string_view s)
{
    static const char* hex = "0123456789ABCDEF";
    bool valid = ValidUtf8(s);
    // Backs off continuation bytes so that the cut does not split a character: if a three-byte one
    // starts at byte 199, the cut moves from 200 to 199. Broken text needs no such care, as its
    // high bytes are escaped one by one.
    std::size_t cut = std::min<std::size_t>(s.size(), 200);
    while (valid && cut < s.size() && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
    std::string out;
    for (unsigned char c : s.substr(0, cut)) {
        // A newline comes out as \x0A, so an address cannot start a log line of its own.
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && !valid)) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return cut < s.size() ? out + "..." : out;
}

bool ValidUtf8(std::string_view s)
{
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        // Length by lead byte, 0 for one that cannot start a character. C0 and C1 could only spell
        // ASCII the long way, and F5 upwards would pass U+10FFFF.
        int n = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        // Must come before the loop below, which reads the n - 1 bytes that follow.
        if (n == 0 || i + n > s.size()) return false;
        for (int k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// Returns the reason for refusal, or an empty string when the address may be opened; IsOpenableURL
// and OpenURL both rely on it.
std::string URLProblem(std::string_view address)
{
    if (address.empty()) return "the address is empty";
    for (unsigned char c : address)
        if (c <= 0x20 || c == 0x7F) return "the address holds a space or a control character";
    if (!ValidUtf8(address)) return "the address is not valid UTF-8";
    std::size_t colon = address.find(':');
    // Without a colon the scheme is empty and fails the next test, so the code after it can count
    // on a colon followed by two slashes.
    std::string scheme = Lower(address.substr(0, colon == std::string_view::npos ? 0 : colon));
    if ((scheme != "http" && scheme != "https") || address.substr(colon + 1, 2) != "//")
        return "only http:// and https:// addresses are opened";
    std::string_view rest = address.substr(colon + 3);
    if (rest.empty() || rest[0] == '/' || rest[0] == '?' || rest[0] == '#') return "the address names no host";
    return {};
}

// Launchers take ASCII most reliably: bytes of non-ASCII characters go percent-encoded.
std::string PercentEncoded(std::string_view address)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // "é" (C3 A9) becomes %C3%A9. ASCII passes unchanged, '%' included, so escapes already in the
    // address are not encoded twice.
    for (unsigned char c : address) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

bool LooksLikeLocale(std::string_view s)
{
    return !s.empty() && s.size() <= 35 && std::all_of(s.begin(), s.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' || c == '@';
    });
}
}  // namespace

void Device::UseBackend(std::unique_ptr<DeviceBackend> backend)
{
    State().backend = backend ? std::move(backend) : std::make_unique<NullDeviceBackend>();
}

void Device::Reset() { State() = DeviceState{}; }

bool Device::IsAndroid()
{
#ifdef __ANDROID__
    return true;
#else
    return false;
#endif
}

std::string Device::LanguageOf(std::string_view locale)
{
    std::string_view base = locale.substr(0, locale.find_first_of(".@"));  // drop POSIX codeset and modifier
    std::vector<std::string> parts;
    // "zh_Hant-TW.UTF-8" yields zh, hant, tw. The <= lets an empty base still give one empty part,
    // which parts[0] needs.
    for (std::size_t begin = 0; begin <= base.size();) {
        std::size_t end = std::min(base.find_first_of("-_", begin), base.size());
        parts.push_back(Lower(base.substr(begin, end - begin)));
        begin = end + 1;
    }
    const std::string& language = parts[0];
    // "C" and "POSIX" are the default locales of a system with no language set, so they count as
    // unknown.
    if (language.empty() || language == "c" || language == "posix") return "";
    if (language == "en" || language == "ru" || language == "uk") return language;
    if (language != "zh") return std::string(locale);
    // Chinese: the script decides when given; otherwise the region, as the likely script there.
    for (std::size_t i = 1; i < parts.size(); ++i) {
        if (parts[i] == "hant") return "zh-Hant";
        if (parts[i] == "hans") return "zh-Hans";
    }
    // Reached only when no part names a script: "zh_Hans_HK" has already returned zh-Hans, while
    // "zh_HK" gives zh-Hant here and plain "zh" falls through to zh-Hans.
    for (std::size_t i = 1; i < parts.size(); ++i)
        if (parts[i] == "tw" || parts[i] == "hk" || parts[i] == "mo") return "zh-Hant";
    return "zh-Hans";
}

std::string Device::SystemLanguage()
{
    DeviceState& s = State();
    if (!s.languageOverride.empty()) return LanguageOf(s.languageOverride);
    std::vector<std::string> locales = s.localeSource ? s.localeSource() : SdlLocales();
    // Only the first preference counts; if it maps to "", later ones are not tried.
    return locales.empty() ? "" : LanguageOf(locales.front());
}

bool Device::SetLanguageOverride(std::string_view locale)
{
    // Empty passes because it clears the override. A refused value leaves the previous override in
    // force.
    if (!locale.empty() && !LooksLikeLocale(locale)) {
        Log::Warning("Device: \"" + Printable(locale) + "\" is not a language code such as en, ru or zh_TW; ignored");
        return false;
    }
    State().languageOverride = std::string(locale);
    return true;
}

void Device::SetLocaleSource(LocaleSource source) { State().localeSource = std::move(source); }

Vec3 Device::Accelerometer()
{
    DeviceState& s = State();
    Vec3 g;
    return s.backend->ReadAccelerometer(g) ? g : s.standIn;
}

void Device::SetAccelerometer(Vec3 g)
{
    if (!std::isfinite(g.x) || !std::isfinite(g.y) || !std::isfinite(g.z)) {
        Log::Warning("Device: an accelerometer reading must be three finite numbers; ignored");
        return;
    }
    State().standIn = g;
}

bool Device::IsOpenableURL(std::string_view address) { return URLProblem(address).empty(); }

bool Device::OpenURL(std::string_view address)
{
    DeviceState& s = State();
    if (std::string problem = URLProblem(address); !problem.empty()) {
        Log::Warning("Device: not opening \"" + Printable(address) + "\": " + problem);
        return false;
    }
    // Recorded before the launch, so the address and the count also cover record-only mode and
    // launches that fail. The record keeps the address as given; the backend gets the encoded
    // form.
    s.lastURL = std::string(address);
    ++s.openedURLs;
    Log::Info("Device: opening " + s.lastURL);
    return s.recordOnly || s.backend->LaunchBrowser(PercentEncoded(address));
}

void Device::SetURLRecordOnly(bool recordOnly) { State().recordOnly = recordOnly; }

// Refers to the live state: the text changes with the next accepted OpenURL or a Reset, so copy it
// to keep it.
const std::string& Device::LastOpenedURL() { return State().lastURL; }

int Device::OpenedURLCount() { return State().openedURLs; }

// Nothing stops here; the flag stays set until Reset.
void Device::Quit() { State().quitRequested = true; }

bool Device::QuitRequested() { return State().quitRequested; }
