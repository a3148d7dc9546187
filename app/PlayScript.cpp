#include "app/PlayScript.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

namespace {
struct Verb {
    int minArgs, maxArgs;
};
const std::map<std::string, Verb> kVerbs = {
    {"wait", {1, 1}},         {"click", {1, 1}},      {"down", {1, 1}},        {"up", {1, 1}},
    {"axis", {2, 2}},         {"accel", {3, 3}},      {"screenshot", {1, 1}},  {"expect-scene", {1, 1}},
    {"expect-log", {1, 1}},   {"expect-pref", {2, 2}}, {"quit", {0, 0}},
};

bool Number(const std::string& s, double& out)
{
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && *end == '\0' && std::isfinite(out);
}

bool Integer(const std::string& s, int& out)
{
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
    out = int(v);
    return true;
}
} // namespace

bool PlayScript::Parse(const std::string& path, const std::string& text, PlayScript& out, std::string& error)
{
    out = PlayScript{};
    out.path = path;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        if (auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
        while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\t' || raw.back() == '\r')) raw.pop_back();
        size_t start = raw.find_first_not_of(" \t");
        if (start == std::string::npos) continue;
        raw = raw.substr(start);
        ScriptLine line;
        line.number = number;
        std::istringstream words(raw);
        words >> line.verb;
        auto where = path + ":" + std::to_string(number) + ": ";
        auto verb = kVerbs.find(line.verb);
        if (verb == kVerbs.end()) {
            error = where + "unknown command \"" + line.verb + "\"";
            return false;
        }
        if (line.verb == "expect-log") {
            std::string rest = raw.substr(line.verb.size());
            size_t s = rest.find_first_not_of(" \t");
            if (s != std::string::npos) line.args.push_back(rest.substr(s));
        } else {
            std::string w;
            while (words >> w) line.args.push_back(w);
        }
        int n = int(line.args.size());
        if (n < verb->second.minArgs || n > verb->second.maxArgs) {
            error = where + line.verb + " takes " + std::to_string(verb->second.minArgs) +
                    (verb->second.minArgs == 1 ? " argument" : " arguments");
            return false;
        }
        double d = 0;
        int i = 0;
        if (line.verb == "wait" && (!Number(line.args[0], line.seconds) || line.seconds < 0)) {
            error = where + "wait takes a number of seconds, not \"" + line.args[0] + "\"";
            return false;
        }
        if (line.verb == "axis" && !Number(line.args[1], d)) {
            error = where + "axis takes a name and a number";
            return false;
        }
        if (line.verb == "accel")
            for (auto& a : line.args)
                if (!Number(a, d)) {
                    error = where + "accel takes three numbers";
                    return false;
                }
        if (line.verb == "expect-pref" && !Integer(line.args[1], i)) {
            error = where + "expect-pref takes a key and a whole number";
            return false;
        }
        out.lines.push_back(std::move(line));
    }
    return true;
}

PlayScript::Status PlayScript::Advance(const ScriptActions& act, double dt)
{
    if (waitLeft > 1e-6) {
        waitLeft -= dt;
        return Status::Running;
    }
    while (next < lines.size()) {
        const ScriptLine& l = lines[next++];
        std::string where = path + ":" + std::to_string(l.number) + ": ";
        std::string err;
        auto unsupported = [&](const std::string& what) {
            message = where + l.verb + " is not available in this build: " + what;
            exitCode = 2;
            return Status::Failed;
        };
        auto failed = [&](const std::string& why) {
            message = where + why;
            exitCode = 3;
            return Status::Failed;
        };
        if (l.verb == "wait") {
            // Frames of dt run until the time has passed; this frame is the first of them.
            waitLeft = l.seconds - dt;
            if (l.seconds <= 1e-6) continue;
            return Status::Running;
        }
        if (l.verb == "quit") return Status::Quit;
        if (l.verb == "click" || l.verb == "down" || l.verb == "up") {
            auto& fn = l.verb == "click" ? act.click : l.verb == "down" ? act.down : act.up;
            if (!fn) return unsupported("it needs the user-interface toolkit");
            if (!fn(l.args[0], err)) return failed(err);
        } else if (l.verb == "axis") {
            if (!act.axis) return unsupported("it needs the on-screen controls");
            act.axis(l.args[0], float(std::strtod(l.args[1].c_str(), nullptr)));
        } else if (l.verb == "accel") {
            if (!act.accel) return unsupported("it needs the device services");
            act.accel(float(std::strtod(l.args[0].c_str(), nullptr)), float(std::strtod(l.args[1].c_str(), nullptr)),
                      float(std::strtod(l.args[2].c_str(), nullptr)));
        } else if (l.verb == "screenshot") {
            if (!act.screenshot) return unsupported("it needs the renderer");
            if (!act.screenshot(l.args[0], err)) {
                message = where + err;
                exitCode = 2;
                return Status::Failed;
            }
        } else if (l.verb == "expect-scene") {
            if (!act.sceneLoaded(l.args[0])) return failed("expected the scene \"" + l.args[0] + "\" to be loaded");
        } else if (l.verb == "expect-log") {
            if (!act.logContains(l.args[0])) return failed("expected a log line containing \"" + l.args[0] + "\"");
        } else if (l.verb == "expect-pref") {
            int v = std::atoi(l.args[1].c_str());
            if (!act.prefHolds(l.args[0], v))
                return failed("expected the preference \"" + l.args[0] + "\" to hold " + l.args[1]);
        }
    }
    return Status::Finished;
}
