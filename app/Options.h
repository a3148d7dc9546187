#pragma once
// Command-line options of the game.

#include "engine/ads/AdSettings.h"

#include <optional>
#include <string>
#include <vector>

struct Options {
    bool headless = false;
    bool help = false;
    bool sceneTimes = false;   // log the wall time from start to each scene's first drawn frame
    long frames = -1;          // -1: until quit
    std::optional<double> dt;  // fixed frame time
    std::optional<uint64_t> seed;
    std::optional<int> weather;  // the world's weather entry instead of a draw
    std::string prefsPath, logPath, lang, scene, screenshotPath, scriptPath;
    std::vector<std::string> assetDirs;
    std::string packagePath;  // the assets from this archive's assets/ folder, as a phone reads its package
    AdSettings ads;           // how the two ad-network stand-ins behave
};

// The executable's exit status.
enum ExitCode : int {
    kExitClean = 0,
    kExitBadInput = 2,     // bad options, unreadable data or script, a script line this build cannot run
    kExitExpectation = 3,  // a play script's expectation or action failed
    kExitWriteFailed = 4,  // a screenshot or a log line could not be written
};

// Parses argv; on a bad option returns false with a message for the player.
bool ParseOptions(int argc, char** argv, Options& out, std::string& error);
std::string HelpText();
