#pragma once
// A play script: a text file of lines run one after another between frames; time passes only in
// `wait`, frame by frame at the frame time.

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct ScriptLine {
    int number = 0;
    std::string verb;
    std::vector<std::string> args;  // split on spaces; the last argument of expect-log keeps its spaces
    double seconds = 0;             // wait
};

// What the script can do to the game; an empty action means this build cannot do it.
struct ScriptActions {
    std::function<bool(const std::string&, std::string&)> click, down, up;       // name, error
    std::function<void(const std::string&, float)> axis;
    std::function<void(float, float, float)> accel;
    std::function<bool(const std::string&, std::string&)> screenshot;           // path, error
    std::function<bool(const std::string&)> sceneLoaded, logContains;
    std::function<bool(const std::string&, int)> prefHolds;
};

class PlayScript {
public:
    static bool Parse(const std::string& path, const std::string& text, PlayScript& out, std::string& error);

    enum class Status { Running, Quit, Failed, Finished };
    // Runs lines until one makes time pass. dt is the coming frame's time.
    Status Advance(const ScriptActions& actions, double dt);
    const std::string& Message() const { return message; }  // why it failed
    int ExitCode() const { return exitCode; }

private:
    std::string path;
    std::vector<ScriptLine> lines;
    size_t next = 0;
    double waitLeft = 0;
    std::string message;
    int exitCode = 0;
};
