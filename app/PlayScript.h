#pragma once
// A play script: a text file of lines run one after another between frames; time passes only in
// `wait`, frame by frame at the frame time. Numbers are plain decimals ("0.5", "-1", "12"): no
// exponents, hex, "inf" or "nan".

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct ScriptVerb;  // one command: its name, argument count, parse and run

struct ScriptLine {
    int number = 0;
    const ScriptVerb* verb = nullptr;
    std::vector<std::string> args;  // split on spaces; the last argument of expect-log keeps its spaces
    double values[3] = {};          // the numeric arguments, read once when the script is parsed
    std::string text;               // as written, without its comment
};

// One frame of walking the player toward a goal, as the steering reports it.
struct SteerStep {
    enum State { Going, Arrived, Lost } state = Going;
    float distance = 0;  // horizontally to the goal, metres
    std::string note;    // Going: what is being walked to; Lost: why there is nothing to walk to
};

// What the script can do to the game; an empty action means this build cannot do it.
struct ScriptActions {
    std::function<bool(const std::string&, std::string&)> click, down, up;  // name, error
    std::function<bool(const std::string&, float)> axis;                    // false: nothing of that name to move
    std::function<void(float, float, float)> accel;
    std::function<bool(const std::string&, std::string&)> screenshot;  // path, error
    std::function<bool(const std::string&)> sceneLoaded, logContains, objectActive;
    std::function<bool(const std::string&, int)> prefHolds;
    // Steering: each call sets the controls for the coming frame; stopSteering lets them go.
    std::function<SteerStep(const std::string&)> seek;  // the nearest object whose name begins so
    std::function<SteerStep(float, float)> goTo;        // a world point x, z
    std::function<SteerStep(float, float)> look;        // turns to the ground at x, z
    std::function<SteerStep(const std::string&)> face;  // turns to the nearest object whose name begins so
    // Sets a copy of the named mushroom on the ground ahead of the player and to his right (metres
    // along his facing), as the mushroom spots set one.
    std::function<bool(const std::string&, float, float, std::string&)> place;
    std::function<void()> stopSteering;
    std::function<double()> gameTime;              // seconds of game time; without it, the frames' time
    std::function<std::optional<float>()> health;  // the player's; none without a player
    std::function<float()> timeScale;              // the game's; 1 while it plays
    // Told as each line begins: "file:line: text at T s" (T the frames' time so far).
    std::function<void(const std::string&)> trace;
};

class PlayScript {
public:
    static bool Parse(const std::string& path, const std::string& text, PlayScript& out, std::string& error);

    enum class Status { Running, Quit, Failed, Finished };
    // Runs lines until one makes time pass. dt is the coming frame's time.
    Status Advance(const ScriptActions& actions, double dt);
    const std::string& Message() const { return message; }  // why it failed, after the file and line
    int ExitCode() const { return exitCode; }               // the executable's exit status for it

private:
    double Clock(const ScriptActions& actions) const;

    std::string path;
    std::vector<ScriptLine> lines;
    size_t next = 0;
    double waitLeft = 0;
    size_t steering = 0;          // 1 + the index of the seek, goto or wait-for line under way; 0: none
    double steerStart = 0;        // the clock when it began
    double steerFramesStart = 0;  // and the frames' time
    double framesTime = 0;        // time of the frames run so far
    double comingDt = 0;          // the frame about to run
    std::string message;
    int exitCode = 0;
};
