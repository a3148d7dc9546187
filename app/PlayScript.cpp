/*
 * Turns the text of a play script into checked lines and then runs them between frames.
 * PlayScript::Parse looks up each line's first word in kVerbs, and the entry's parse function
 * stores the numbers in the line, so a malformed line is refused before anything runs.
 * PlayScript::Advance, meant to be called once per frame, passes a Step to the entry's run
 * function, and the Outcome that comes back decides whether the next line follows at once, the
 * frame goes ahead or the script ends. Lines that last several frames keep their progress in the
 * PlayScript itself, so the same object has to be used from frame to frame.
 */
#include "app/PlayScript.h"

#include "app/Options.h"

#include "engine/controls/Controls.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>

namespace {
// A plain decimal: digits, then optionally a point and more digits; a leading sign where `sign`
// allows one.
bool Decimal(const std::string& s, bool sign, double& out)
{
    // The test for empty comes before s[0]. An empty string leaves i at 0 and is refused below for
    // having no digits.
    size_t i = sign && !s.empty() && (s[0] == '-' || s[0] == '+') ? 1 : 0;
    auto digits = [&s](size_t from) {
        size_t k = from;
        while (k < s.size() && s[k] >= '0' && s[k] <= '9') ++k;
        return k - from;
    };
    size_t whole = digits(i);
    size_t end = i + whole;
    // A digit is needed before the point, so ".5" is refused.
    if (whole == 0) return false;
    if (end < s.size()) {
        // With "-0.5", i is 1, whole 1 and end 2; one fraction digit gives 2 + 1 + 1 = 4, the
        // length, so it passes. "5." and "5x" leave fraction at 0, and "1.5x" misses the length.
        size_t fraction = s[end] == '.' ? digits(end + 1) : 0;
        if (fraction == 0 || end + 1 + fraction != s.size()) return false;
    }
    // from_chars takes a leading minus but not a plus, so the plus is stepped over. The string
    // cannot be empty here.
    const char* begin = s.data() + (s[0] == '+' ? 1 : 0);
    auto [stop, ec] = std::from_chars(begin, s.data() + s.size(), out, std::chars_format::fixed);
    // The shape is already checked, so what can still fail is the range: digits too many for a
    // double are refused.
    return ec == std::errc() && stop == s.data() + s.size();
}

// A whole decimal number within 32 bits, signed.
bool Whole(const std::string& s, double& out)
{
    const char* begin = s.data() + (!s.empty() && s[0] == '+' ? 1 : 0);
    if (begin != s.data() && begin < s.data() + s.size() && *begin == '-') return false;  // "+-5"
    int32_t v = 0;
    auto [end, ec] = std::from_chars(begin, s.data() + s.size(), v);
    // Refuses an empty string, a lone "+", trailing characters as in "12a", and values past 32
    // bits such as 2147483648.
    if (begin == s.data() + s.size() || ec != std::errc() || end != s.data() + s.size()) return false;
    // A double holds each 32-bit integer exactly, so RunExpectPref gets the same number back when
    // it casts to int.
    out = v;
    return true;
}

// Next lets the following line run in the same frame. Wait hands the rest to waitLeft, and the
// line is not run again; Steer has Advance run the same line again next frame, whether or not it
// moves the controls.
enum class Outcome { Next, Wait, Steer, Quit, Failed };

// What one running line sees and gives back.
struct Step {
    const ScriptActions& act;
    const ScriptLine& line;
    double dt;
    // Refers to the PlayScript's own member, so what RunWait writes here is counted down by later
    // calls of Advance.
    double& waitLeft;
    std::string& why;  // when it fails
    int& exitCode;
    double steered;  // game time since a steering line began, 0 on its first frame
    double waited;   // the frames' time since a line that runs again began, 0 on its first frame
};
}  // namespace

// One command of the table below: parse reads its numbers, run does it between frames.
struct ScriptVerb {
    const char* name;
    int args;  // exactly this many
    // Parse calls this only once the argument count matches, so the parsers index args without
    // checking. They fill takes before reading a number, so that it is ready for the error
    // message.
    bool (*parse)(ScriptLine&, std::string& takes);
    Outcome (*run)(Step&);
};

namespace {
Outcome Fail(Step& s, int code, const std::string& why)
{
    s.why = why;
    s.exitCode = code;
    return Outcome::Failed;
}

// An empty action ends the script with kExitBadInput, which keeps it apart from an expectation
// that did not hold.
Outcome Unsupported(Step& s, const char* needs)
{
    return Fail(s, kExitBadInput, std::string(s.line.verb->name) + " is not available in this build: " + needs);
}

using Press = std::function<bool(const std::string&, std::string&)> ScriptActions::*;
// The member is a template argument, so click, down and up each become a plain function that fits
// the table's run pointer.
template <Press press>
Outcome RunPress(Step& s)
{
    const auto& fn = s.act.*press;
    if (!fn) return Unsupported(s, "it needs the user-interface toolkit");
    std::string err;
    return fn(s.line.args[0], err) ? Outcome::Next : Fail(s, kExitExpectation, err);
}

Outcome RunWait(Step& s)
{
    // Frames of dt run until the time has passed; this frame is the first of them.
    s.waitLeft = s.line.values[0] - s.dt;
    return s.line.values[0] <= 1e-6 ? Outcome::Next : Outcome::Wait;
}

Outcome RunQuit(Step&) { return Outcome::Quit; }

Outcome RunAxis(Step& s)
{
    if (!s.act.axis) return Unsupported(s, "it needs the on-screen controls");
    if (s.act.axis(s.line.args[0], float(s.line.values[0]))) return Outcome::Next;
    return Fail(s, kExitBadInput,
                "axis: no axis or steering wheel called \"" + s.line.args[0] + "\" (axes: " + Controls::kAxisNames +
                    ")");
}

Outcome RunAccel(Step& s)
{
    if (!s.act.accel) return Unsupported(s, "it needs the device services");
    s.act.accel(float(s.line.values[0]), float(s.line.values[1]), float(s.line.values[2]));
    return Outcome::Next;
}

Outcome RunScreenshot(Step& s)
{
    if (!s.act.screenshot) return Unsupported(s, "it needs the renderer");
    std::string err;
    return s.act.screenshot(s.line.args[0], err) ? Outcome::Next : Fail(s, kExitWriteFailed, err);
}

Outcome RunExpectScene(Step& s)
{
    // The action is tested first because calling an empty std::function throws. Without it the
    // expectation simply fails.
    if (s.act.sceneLoaded && s.act.sceneLoaded(s.line.args[0])) return Outcome::Next;
    return Fail(s, kExitExpectation, "expected the scene \"" + s.line.args[0] + "\" to be loaded");
}

Outcome RunExpectLog(Step& s)
{
    if (s.act.logContains && s.act.logContains(s.line.args[0])) return Outcome::Next;
    return Fail(s, kExitExpectation, "expected a log line containing \"" + s.line.args[0] + "\"");
}

Outcome RunExpectPref(Step& s)
{
    // ParseExpectPref put the second argument into values[0]; the message shows it as it was
    // written.
    if (s.act.prefHolds && s.act.prefHolds(s.line.args[0], int(s.line.values[0]))) return Outcome::Next;
    return Fail(s, kExitExpectation, "expected the preference \"" + s.line.args[0] + "\" to hold " + s.line.args[1]);
}

Outcome RunExpectActive(Step& s)
{
    if (!s.act.objectActive) return Unsupported(s, "it needs the scene objects");
    if (s.act.objectActive(s.line.args[0])) return Outcome::Next;
    return Fail(s, kExitExpectation, "expected an active object called \"" + s.line.args[0] + "\"");
}

std::string OneDecimal(float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", double(v));
    return text;
}

Outcome RunExpectHealth(Step& s)
{
    if (!s.act.health) return Unsupported(s, "it needs the player");
    std::optional<float> h = s.act.health();
    if (!h)
        return Fail(s, kExitExpectation,
                    "expected the player's health to be " + s.line.args[0] + ", but there is no player");
    // For an expected 100, a health of 99.6 passes and 99.5 does not.
    if (std::abs(double(*h) - s.line.values[0]) < 0.5) return Outcome::Next;
    return Fail(s, kExitExpectation,
                "expected the player's health to be " + s.line.args[0] + ", not " + OneDecimal(*h));
}

Outcome RunExpectRunning(Step& s)
{
    if (!s.act.timeScale) return Unsupported(s, "it needs the engine's time");
    float scale = s.act.timeScale();
    if (scale == 1) return Outcome::Next;
    char now[32];
    std::snprintf(now, sizeof now, "%g", double(scale));
    return Fail(s, kExitExpectation, std::string("expected the game to be running, but its time scale is ") + now);
}

// Runs again each frame until the player's health is below the line's value (a bite, a fall); its
// seconds are the frames' time, as a wait's.
Outcome RunWaitHealth(Step& s)
{
    if (!s.act.health) return Unsupported(s, "it needs the player");
    const std::optional<float> h = s.act.health();
    // Health is looked at before the time, so a drop seen on the last frame still counts. Having
    // no player is not a failure until the seconds are up.
    if (h && double(*h) < s.line.values[0]) return Outcome::Next;
    // The small margin absorbs rounding in summed frame times: ten frames of 0.1 add up to
    // slightly less than 1, which would otherwise cost one more frame.
    if (s.waited < s.line.values[1] - 1e-9) return Outcome::Steer;
    if (!h) return Fail(s, kExitExpectation, "wait-health " + s.line.args[0] + ": there is no player");
    return Fail(s, kExitExpectation,
                "wait-health " + s.line.args[0] + ": the player's health was still " + OneDecimal(*h) + " after " +
                    s.line.args[1] + " s");
}

// A steering line runs again every frame until its goal is reached, the goal is lost or its
// seconds of game time (the line's last number) have run out; then the controls are let go.
Outcome Steered(Step& s, const SteerStep& r, const std::string& goal, double seconds)
{
    // Time can only run out while the goal is still ahead, so arriving on the very frame the limit
    // is reached counts as arrived.
    const bool over = r.state == SteerStep::Going && s.steered >= seconds - 1e-9;
    if (r.state == SteerStep::Going && !over) return Outcome::Steer;
    // Reached on arrival, loss and timeout alike, before the outcome is chosen, so no deflection
    // set for this line carries over into the next one.
    if (s.act.stopSteering) s.act.stopSteering();
    const std::string line = std::string(s.line.verb->name) + " " + goal + ": ";
    if (r.state == SteerStep::Arrived) return Outcome::Next;
    if (r.state == SteerStep::Lost) return Fail(s, kExitExpectation, line + r.note);
    char left[32];
    std::snprintf(left, sizeof left, "%.1f", double(r.distance));
    return Fail(s, kExitExpectation,
                line + "not reached in " + s.line.args.back() + " s of game time, " + left + " m away" +
                    (r.note.empty() ? "" : " (" + r.note + ")"));
}

// Runs again each frame until the object shows; its seconds are the frames' time, as a wait's, so
// that it also runs out while a panel or an ad holds the game.
Outcome RunWaitFor(Step& s)
{
    if (!s.act.objectActive) return Unsupported(s, "it needs the scene objects");
    // Tested before the time, so an object that already shows costs no frame.
    if (s.act.objectActive(s.line.args[0])) return Outcome::Next;
    if (s.waited < s.line.values[0] - 1e-9) return Outcome::Steer;
    return Fail(s, kExitExpectation,
                "wait-for " + s.line.args[0] + ": no active object of that name within " + s.line.args[1] + " s");
}

Outcome RunSeek(Step& s)
{
    if (!s.act.seek) return Unsupported(s, "it needs the player and the on-screen controls");
    const std::string& name = s.line.args[0];
    // The action runs while the arguments are evaluated, before Steered looks at the time. On a
    // timeout the controls have thus just been set once more, and stopSteering comes after that.
    return Steered(s, s.act.seek(name), name, s.line.values[0]);
}

Outcome RunGoTo(Step& s)
{
    if (!s.act.goTo) return Unsupported(s, "it needs the player, the on-screen controls and navigation");
    return Steered(s, s.act.goTo(float(s.line.values[0]), float(s.line.values[1])),
                   s.line.args[0] + " " + s.line.args[1], s.line.values[2]);
}

Outcome RunLook(Step& s)
{
    if (!s.act.look) return Unsupported(s, "it needs the player, the on-screen controls and navigation");
    return Steered(s, s.act.look(float(s.line.values[0]), float(s.line.values[1])),
                   s.line.args[0] + " " + s.line.args[1], s.line.values[2]);
}

Outcome RunFace(Step& s)
{
    if (!s.act.face) return Unsupported(s, "it needs the player and the on-screen controls");
    return Steered(s, s.act.face(s.line.args[0]), s.line.args[0], s.line.values[0]);
}

Outcome RunPlace(Step& s)
{
    if (!s.act.place) return Unsupported(s, "it needs the world's mushrooms and navigation");
    std::string err;
    return s.act.place(s.line.args[0], float(s.line.values[0]), float(s.line.values[1]), err)
               ? Outcome::Next
               : Fail(s, kExitExpectation, "place " + s.line.args[0] + ": " + err);
}

// Parsers read a line's numbers into values; on a refusal they give what the command takes.
bool NoNumbers(ScriptLine&, std::string&) { return true; }

bool ParseWait(ScriptLine& l, std::string& takes)
{
    takes = "a number of seconds such as 0.5";
    // No sign is allowed, so a negative wait is refused while 0 is accepted.
    return Decimal(l.args[0], false, l.values[0]);
}

bool ParseAxis(ScriptLine& l, std::string& takes)
{
    takes = "a name and a number such as -0.5";
    return Decimal(l.args[1], true, l.values[0]);
}

// Zero is refused because a steering line with no time would fail on its first run unless it had
// already arrived.
bool Seconds(const std::string& s, double& out) { return Decimal(s, false, out) && out > 0; }

bool ParseSeek(ScriptLine& l, std::string& takes)
{
    takes = "a name and a number of seconds above 0 such as 20";
    return Seconds(l.args[1], l.values[0]);
}

// Serves both goto and look: x, z and seconds go into values 0, 1 and 2, where their run functions
// read them.
bool ParseGoTo(ScriptLine& l, std::string& takes)
{
    takes = "a point x z and a number of seconds above 0, such as 960 1010 30";
    return Decimal(l.args[0], true, l.values[0]) && Decimal(l.args[1], true, l.values[1]) &&
           Seconds(l.args[2], l.values[2]);
}

bool ParsePlace(ScriptLine& l, std::string& takes)
{
    takes = "a name and metres ahead and to the right, such as Bilyak 3 -0.5";
    // The numbers sit at args 1 and 2 even when the name has spaces, since PlayScript::Parse has
    // joined the name into args[0] by then.
    return Decimal(l.args[1], true, l.values[0]) && Decimal(l.args[2], true, l.values[1]);
}

bool ParseAccel(ScriptLine& l, std::string& takes)
{
    takes = "three numbers such as 0 -1 0.5";
    for (int i = 0; i < 3; ++i)
        if (!Decimal(l.args[size_t(i)], true, l.values[i])) return false;
    return true;
}

bool ParseExpectHealth(ScriptLine& l, std::string& takes)
{
    takes = "a number such as 100";
    return Decimal(l.args[0], true, l.values[0]);
}

bool ParseWaitHealth(ScriptLine& l, std::string& takes)
{
    takes = "a health and a number of seconds above 0, such as 100 60";
    // The seconds go into values[1] here, not values[0] as with ParseSeek; RunWaitHealth relies on
    // that.
    return Decimal(l.args[0], true, l.values[0]) && Seconds(l.args[1], l.values[1]);
}

bool ParseExpectPref(ScriptLine& l, std::string& takes)
{
    takes = "a key and a whole number";
    return Whole(l.args[1], l.values[0]);
}
// The parse and run functions of an entry must agree on which slot of values holds what, and a
// line has room for three numbers. PlayScript::Parse also recognises expect-log, wait-for and
// place by their run pointers, so a change of those functions must be carried over there.
const ScriptVerb kVerbs[] = {
    {"wait", 1, ParseWait, RunWait},
    {"click", 1, NoNumbers, RunPress<&ScriptActions::click>},
    {"down", 1, NoNumbers, RunPress<&ScriptActions::down>},
    {"up", 1, NoNumbers, RunPress<&ScriptActions::up>},
    {"axis", 2, ParseAxis, RunAxis},
    {"accel", 3, ParseAccel, RunAccel},
    {"screenshot", 1, NoNumbers, RunScreenshot},
    {"expect-scene", 1, NoNumbers, RunExpectScene},
    {"expect-log", 1, NoNumbers, RunExpectLog},  // the rest of the line is its one argument
    {"expect-pref", 2, ParseExpectPref, RunExpectPref},
    {"expect-active", 1, NoNumbers, RunExpectActive},
    {"expect-health", 1, ParseExpectHealth, RunExpectHealth},
    {"expect-running", 0, NoNumbers, RunExpectRunning},
    {"wait-for", 2, ParseSeek, RunWaitFor},
    {"wait-health", 2, ParseWaitHealth, RunWaitHealth},
    {"seek", 2, ParseSeek, RunSeek},
    {"goto", 3, ParseGoTo, RunGoTo},
    {"look", 3, ParseGoTo, RunLook},
    {"face", 2, ParseSeek, RunFace},
    {"place", 3, ParsePlace, RunPlace},
    {"quit", 0, NoNumbers, RunQuit},
};

// The match is exact, including case. The pointer leads into a static table, so a ScriptLine may
// keep it for as long as the program runs.
const ScriptVerb* FindVerb(const std::string& name)
{
    for (const ScriptVerb& v : kVerbs)
        if (name == v.name) return &v;
    return nullptr;
}

std::string Where(const std::string& path, int line) { return path + ":" + std::to_string(line) + ": "; }
}  // namespace

// Stops at the first bad line and returns false with its place in error; out then holds the lines
// before it and should not be run.
bool PlayScript::Parse(const std::string& path, const std::string& text, PlayScript& out, std::string& error)
{
    // Clears the position, clocks and exit code too, so an object used before starts afresh.
    out = PlayScript{};
    out.path = path;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        // Counted before blank and comment lines are skipped, so messages give the line's number
        // in the file.
        ++number;
        // Cuts at the first # wherever it stands, so no argument, not even expect-log's text, can
        // contain one.
        if (auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
        while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\t' || raw.back() == '\r')) raw.pop_back();
        size_t start = raw.find_first_not_of(" \t");
        if (start == std::string::npos) continue;
        raw = raw.substr(start);
        ScriptLine line;
        line.number = number;
        line.text = raw;
        std::istringstream words(raw);
        std::string name;
        words >> name;
        line.verb = FindVerb(name);
        if (!line.verb) {
            error = Where(path, number) + "unknown command \"" + name + "\"";
            return false;
        }
        if (line.verb->run == RunExpectLog) {
            // raw begins with the name, so the search starts just behind it. Spaces inside the
            // text survive; with no text, args stays empty and the count check below refuses the
            // line.
            size_t s = raw.find_first_not_of(" \t", name.size());
            if (s != std::string::npos) line.args.push_back(raw.substr(s));
        } else {
            for (std::string w; words >> w;) line.args.push_back(w);
            // wait-for's name may have spaces in it, as an object's name may: all but the last word;
            // and so may place's: all but the last two.
            const size_t numbers = line.verb->run == RunWaitFor ? 1 : line.verb->run == RunPlace ? 2 : 0;
            // "place Red Cap 3 -0.5" gives four words; the last two are set aside, "Red" and "Cap"
            // are joined, and args becomes "Red Cap", "3", "-0.5". Several spaces in a row within
            // a name become one. Lines with too few words are left to the count check.
            if (numbers && line.args.size() > numbers + 1) {
                std::vector<std::string> last(line.args.end() - long(numbers), line.args.end());
                line.args.resize(line.args.size() - numbers);
                std::string joined;
                for (auto& a : line.args) joined += (joined.empty() ? "" : " ") + a;
                line.args = {joined};
                line.args.insert(line.args.end(), last.begin(), last.end());
            }
        }
        // Must come before the parse call, which indexes args by the verb's count.
        if (int(line.args.size()) != line.verb->args) {
            error = Where(path, number) + name + " takes " + std::to_string(line.verb->args) +
                    (line.verb->args == 1 ? " argument" : " arguments");
            return false;
        }
        std::string takes;
        if (!line.verb->parse(line, takes)) {
            std::string given;
            for (auto& a : line.args) given += (given.empty() ? "" : " ") + a;
            error = Where(path, number) + name + " takes " + takes + ", in plain decimals, not \"" + given + "\"";
            return false;
        }
        out.lines.push_back(std::move(line));
    }
    return true;
}

double PlayScript::Clock(const ScriptActions& act) const { return act.gameTime ? act.gameTime() : framesTime; }

// After Quit or Failed the caller must stop: another call would carry on with the line after.
PlayScript::Status PlayScript::Advance(const ScriptActions& act, double dt)
{
    // dt belongs to a frame that has yet to run, so it is added one call later. With frames of 0.1
    // s, framesTime is 0 in the first call and 0.1 in the second.
    framesTime += comingDt;
    comingDt = dt;
    if (waitLeft > 1e-6) {
        waitLeft -= dt;
        return Status::Running;
    }
    // steering is tested as well because the last line may still be under way when next has
    // already reached the end.
    while (steering || next < lines.size()) {
        const bool again = steering != 0;
        // next moves on before the line runs, so a line that runs again is found through steering
        // instead. For the third line, index 2, both are then 3, and when it ends the fourth
        // follows.
        const ScriptLine& l = lines[again ? steering - 1 : next++];
        if (!again && act.trace) {
            char at[48];
            std::snprintf(at, sizeof at, " at %.2f s", framesTime);
            act.trace(Where(path, l.number) + l.text + at);
        }
        std::string why;
        // steerStart and steerFramesStart still belong to an earlier line on a first run, so both
        // times are given as 0 then.
        Step step{act,
                  l,
                  dt,
                  waitLeft,
                  why,
                  exitCode,
                  again ? Clock(act) - steerStart : 0,
                  again ? framesTime - steerFramesStart : 0};
        const Outcome outcome = l.verb->run(step);
        // Cleared after each run; only the Steer case sets it again, so any other outcome ends the
        // repeated line.
        steering = 0;
        switch (outcome) {
        case Outcome::Next: continue;
        case Outcome::Wait: return Status::Running;
        case Outcome::Steer:
            // The start is noted on the first run only; noting it again each frame would keep the
            // elapsed time at 0 and the limit would not be reached.
            if (!again) steerStart = Clock(act), steerFramesStart = framesTime;
            // The line's distance from the start of the vector is its index, and adding 1 keeps 0
            // free to mean none. The vector does not change while the script runs, so the
            // reference holds.
            steering = size_t(&l - lines.data()) + 1;
            return Status::Running;
        case Outcome::Quit: return Status::Quit;
        case Outcome::Failed: message = Where(path, l.number) + why; return Status::Failed;
        }
    }
    return Status::Finished;
}
