#pragma once
// Command-line options of the game.

#include <optional>
#include <string>
#include <vector>

struct Options {
    bool headless = false;
    bool help = false;
    long frames = -1;                 // -1: until quit
    std::optional<double> dt;         // fixed frame time
    std::optional<uint64_t> seed;
    std::string prefsPath, logPath, lang, scene, screenshotPath, scriptPath;
    std::vector<std::string> assetDirs;
};

// Parses argv; on a bad option returns false with a message for the player.
bool ParseOptions(int argc, char** argv, Options& out, std::string& error);
std::string HelpText();
