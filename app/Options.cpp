/*
 * Turns the command line into Options and holds the help text. ParseOptions walks the arguments
 * once from left to right, an option with a value taking the next argument, so a repeated option
 * replaces the earlier value, except --assets, which collects them. Numbers pass through ToNumber
 * and then a range check of their own. The first bad option ends the walk with a message, and what
 * was read before it stays in the output, which is therefore of use only after a true result.
 */
#include "app/Options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {
// Accepts the whole text or nothing: "30" passes, "30x" does not. The output may have been written
// even when the result is false, so callers must go by the result.
template <class T>
bool ToNumber(const std::string& s, T& out)
{
    if constexpr (std::is_floating_point_v<T>) {
        char* end = nullptr;
        out = T(std::strtod(s.c_str(), &end));
        // An empty string has to be refused by itself, as strtod reads it as 0 and stops at its
        // end. The finite test turns away "inf", "nan" and numbers too large for the type strtod
        // returns.
        return !s.empty() && end && *end == '\0' && std::isfinite(double(out));
    } else {
        // from_chars takes no leading space or plus sign and reports a number that does not fit
        // the type. For an unsigned type a minus sign fails as well.
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        return ec == std::errc() && p == s.data() + s.size();
    }
}
// Both paths lead to one file: the same name once resolved, or two links to one file.
bool SameFile(const std::string& a, const std::string& b)
{
    namespace fs = std::filesystem;
    std::error_code ea, eb;
    // Catches two links to one file, but needs files that exist.
    if (fs::equivalent(a, b, ea)) return true;
    // This also resolves paths not yet on disk, so "logs/../p.txt" and "p.txt" agree. The error
    // left by the call above does not count, because weakly_canonical clears the code when it
    // succeeds. If either path cannot be resolved, the two are taken as different.
    const fs::path ca = fs::weakly_canonical(a, ea), cb = fs::weakly_canonical(b, eb);
    return !ea && !eb && ca == cb;
}
}  // namespace

bool ParseOptions(int argc, char** argv, Options& o, std::string& error)
{
    // Starts at 1, past the program's own name.
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves `i` on, so the loop does not read the value as an option. Any text is taken, even
        // with a leading dash: "--weather -1" gets as far as the range check and its message.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") o.headless = true;
        else if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--scene-times") o.sceneTimes = true;
        else if (a == "--frames") {
            if (!value(v)) return false;
            // Negative numbers are refused because -1 is the field's own sign for running until
            // quit. 0 is allowed.
            if (!ToNumber(v, o.frames) || o.frames < 0)
                return error = "--frames takes a whole number of frames, not \"" + v + "\"", false;
        } else if (a == "--dt") {
            double d = 0;
            if (!value(v)) return false;
            // 0.02 passes; 0 and 1.5 do not. A frame time of 0 would never move the clock on.
            if (!ToNumber(v, d) || d <= 0 || d > 1)
                return error = "--dt takes seconds above 0 and at most 1, not \"" + v + "\"", false;
            o.dt = d;
        } else if (a == "--seed") {
            uint64_t s = 0;
            if (!value(v)) return false;
            // The unsigned type does the range check here: a minus sign or a number beyond 64 bits
            // fails in ToNumber.
            if (!ToNumber(v, s)) return error = "--seed takes a whole number, not \"" + v + "\"", false;
            o.seed = s;
        } else if (a == "--weather") {
            int w = 0;
            if (!value(v)) return false;
            if (!ToNumber(v, w) || w < 0)
                return error = "--weather takes the number of a weather, 0 or more, not \"" + v + "\"", false;
            o.weather = w;
        } else if (a == "--prefs") {
            if (!value(o.prefsPath)) return false;
            // Empty would mean the default store: the player's real progress, not a scratch file.
            if (o.prefsPath.empty()) return error = "--prefs takes a file path, not an empty one", false;
        } else if (a == "--log") {
            if (!value(o.logPath)) return false;
        } else if (a == "--lang") {
            if (!value(o.lang)) return false;
        } else if (a == "--scene") {
            if (!value(o.scene)) return false;
        } else if (a == "--screenshot") {
            if (!value(o.screenshotPath)) return false;
        } else if (a == "--script") {
            if (!value(o.scriptPath)) return false;
        } else if (a == "--ads-first" || a == "--ads-second") {
            if (!value(v)) return false;
            // One branch serves both networks; the option's name picks which setting is written.
            if (!ParseAdFill(v, a == "--ads-first" ? o.ads.first : o.ads.second))
                return error = a + " takes fill, fail-load, fail-show or skip, not \"" + v + "\"", false;
        } else if (a == "--ads-delay") {
            if (!value(v)) return false;
            if (!ToNumber(v, o.ads.delayScale) || o.ads.delayScale < 0 || o.ads.delayScale > 10)
                return error = "--ads-delay takes a scale from 0 to 10, not \"" + v + "\"", false;
        } else if (a == "--assets") {
            if (!value(v)) return false;
            // Folders are kept in the order given.
            o.assetDirs.push_back(v);
        } else if (a == "--package") {
            if (!value(v)) return false;
            if (v.empty()) return error = "--package takes an archive's path, not an empty one", false;
            o.packagePath = v;
        } else {
            // Plain words end up here too, since the program takes no arguments without an option
            // name.
            error = "unknown option \"" + a + "\" (see --help)";
            return false;
        }
    }
    // Checked after the loop because the two options may come in either order. An empty path means
    // the option was not given, and then there is nothing to compare.
    if (!o.prefsPath.empty() && !o.logPath.empty() && SameFile(o.prefsPath, o.logPath))
        return error = "--prefs and --log name the same file, " + o.logPath + ": the log would overwrite the store",
               false;
    return true;
}

std::string HelpText()
{
    // Printed as it stands, and nothing ties it to the parser: an option added, renamed or given
    // another range above needs the same change in this text.
    return R"(Usage: mushroom-forest [options]

  --headless          run without a window or sound device (null backends)
  --frames N          quit after N frames
  --dt SECONDS        fixed frame time; real time advances by exactly this per frame
  --seed N            seed of the shared random generator
  --weather N         every world visit starts with weather N of the world's list (0 clear,
                      1 cloudy, 2 overcast, 3 rain) instead of a random one
  --prefs PATH        preference store file (default: the user's data folder)
  --log PATH          also write the log to this file
  --lang CODE         stand-in system language (en, ru, uk, zh; a first start picks ru or zh, else en)
  --scene NAME        start scene (default: the first scene of the build)
  --screenshot PATH   write the last frame as PNG when the game quits
  --script PATH       run a play script (see below)
  --assets DIR        an extra asset folder, searched first
  --package FILE      read the assets from FILE's assets/ folder only (a zip, as the phone's app
                      package holds them), with the fonts packed there instead of the system's
  --scene-times       log when each scene is first drawn, in wall-clock ms since start
  --ads-first MODE    the first ad network: fill (default), fail-load, fail-show or skip
  --ads-second MODE   the second ad network, the same
  --ads-delay SCALE   multiplies the ad networks' delays (default 1; 0.1 for quick tests)
  --help              this text

Play script lines (time passes only in wait, wait-for, seek and goto):
  wait SECONDS | click NAME | down NAME | up NAME | axis NAME VALUE | accel X Y Z
  screenshot PATH | expect-scene NAME | expect-log TEXT | expect-pref KEY VALUE | quit
  expect-active NAME   an active object of that name (a panel, a note, a button)
  expect-health VALUE  the player's health, within 0.5
  expect-running       the game plays: no panel or ad holds its time
  wait-for NAME SECONDS  until an active object of that name shows; fails after SECONDS
  seek NAME SECONDS   walk the player to the nearest object whose name begins with NAME;
                      seek Car walks to the car's door
  goto X Z SECONDS    walk the player to the world point X, Z along the navigation mesh;
                      while driving, drive to the road point nearest it along the roads
  (walking they steer only through the look pad and the stick, driving only through the
  pedals and the scheme's steering; they fail after SECONDS of game time)

Desktop stand-ins for touch: the left mouse button is a finger; W A S D move (the stick);
the arrow keys look around (the look pad); kit buttons answer to their keys (take: E).

Exit status: 0 clean quit, 2 bad options or unreadable data, 3 a script expectation failed,
4 a screenshot or a log line could not be written.
)";
}
