#include "engine/anim/AnimatorController.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Log.h"


#include <algorithm>
#include <cctype>
#include <climits>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

// Key order matters here: the first state is the default and parameters keep their order.
using OrderedJson = nlohmann::ordered_json;

namespace {

// Thrown inside the parser only; carries the place in the document and the reason.
struct Refusal {
    std::string place;
    std::string reason;
};

[[noreturn]] void Refuse(const std::string& place, const std::string& reason) { throw Refusal{place, reason}; }

void OnlyKeys(const OrderedJson& j, const std::string& place, std::initializer_list<const char*> keys)
{
    for (auto it = j.begin(); it != j.end(); ++it)
        if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return it.key() == k; }))
            Refuse(place, "unknown key '" + it.key() + "'");
}

const OrderedJson& Need(const OrderedJson& j, const char* key, const std::string& place)
{
    if (!j.contains(key)) Refuse(place, std::string("missing \"") + key + "\"");
    return j[key];
}

float Number(const OrderedJson& j, const std::string& place)
{
    float v = 0;
    std::string why;
    if (!codec::Float(j, v, why)) Refuse(place, why);
    return v;
}

std::string Text(const OrderedJson& j, const std::string& place)
{
    if (!j.is_string() || j.get<std::string>().empty()) Refuse(place, "expected a non-empty string");
    return j.get<std::string>();
}

bool IsName(const std::string& s)
{
    return !s.empty() && (std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_') &&
           std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

AnimatorController::Condition ParseCondition(const AnimatorController& c, const std::string& text, const std::string& place)
{
    using Op = AnimatorController::Op;
    std::string s;
    for (char ch : text)
        if (!std::isspace(static_cast<unsigned char>(ch))) s += ch;
    std::size_t nameEnd = 0;
    while (nameEnd < s.size() && (std::isalnum(static_cast<unsigned char>(s[nameEnd])) || s[nameEnd] == '_')) ++nameEnd;
    std::string name = s.substr(0, nameEnd);
    if (!IsName(name)) Refuse(place, "'" + text + "' does not start with a parameter or trigger name");
    if (nameEnd == s.size()) {
        int trigger = c.TriggerIndex(name);
        if (trigger >= 0) return {trigger, Op::Trigger, 0};
        if (c.ParameterIndex(name) >= 0) Refuse(place, "'" + name + "' is an integer parameter: compare it, as in '" + name + " == 1'");
        Refuse(place, "unknown trigger '" + name + "'");
    }
    static const std::pair<const char*, Op> ops[] = {{"==", Op::Equal}, {"!=", Op::NotEqual}, {"<=", Op::LessEqual},
                                                     {">=", Op::GreaterEqual}, {"<", Op::Less}, {">", Op::Greater}};
    std::string rest = s.substr(nameEnd);
    for (auto [symbol, op] : ops) {
        std::size_t len = std::char_traits<char>::length(symbol);
        if (rest.compare(0, len, symbol) != 0) continue;
        std::string number = rest.substr(len);
        std::size_t used = 0;
        int value = 0;
        try {
            value = std::stoi(number, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        if (number.empty() || used != number.size()) Refuse(place, "'" + text + "' must compare with a whole number");
        int parameter = c.ParameterIndex(name);
        if (parameter < 0) {
            if (c.TriggerIndex(name) >= 0) Refuse(place, "'" + name + "' is a trigger: name it alone, without a comparison");
            Refuse(place, "unknown parameter '" + name + "'");
        }
        return {parameter, op, value};
    }
    Refuse(place, "'" + text + "' has no comparison (== != < <= > >=)");
}

void ParseClips(AnimatorController& c, const OrderedJson& clips)
{
    if (!clips.is_object() || clips.empty()) Refuse("clips", "expected an object of one or more clips");
    for (auto it = clips.begin(); it != clips.end(); ++it) {
        std::string place = "clips." + it.key();
        const OrderedJson& j = it.value();
        if (!j.is_object()) Refuse(place, "expected an object");
        OnlyKeys(j, place, {"length", "loop", "events"});
        AnimatorController::Clip clip;
        clip.name = it.key();
        clip.length = Number(Need(j, "length", place), place + ".length");
        if (!(clip.length > 0)) Refuse(place + ".length", "must be above 0");
        if (j.contains("loop")) {
            if (!j["loop"].is_boolean()) Refuse(place + ".loop", "expected true or false");
            clip.loop = j["loop"].get<bool>();
        }
        if (j.contains("events")) {
            const OrderedJson& events = j["events"];
            if (!events.is_array()) Refuse(place + ".events", "expected an array");
            for (std::size_t e = 0; e < events.size(); ++e) {
                std::string at = place + ".events[" + std::to_string(e) + "]";
                if (!events[e].is_object()) Refuse(at, "expected an object with \"time\" and \"function\"");
                OnlyKeys(events[e], at, {"time", "function"});
                float time = Number(Need(events[e], "time", at), at + ".time");
                if (time < 0 || time > clip.length)
                    Refuse(at + ".time", std::to_string(time) + " lies outside the clip (0 to " + std::to_string(clip.length) + ")");
                std::string function = Text(Need(events[e], "function", at), at + ".function");
                if (!IsName(function)) Refuse(at + ".function", "'" + function + "' is not an operation name");
                clip.events.push_back({time, function});
            }
            std::stable_sort(clip.events.begin(), clip.events.end(), [](auto& a, auto& b) { return a.time < b.time; });
        }
        c.clips.push_back(std::move(clip));
    }
}

void ParseStates(AnimatorController& c, const OrderedJson& states)
{
    if (!states.is_object() || states.empty()) Refuse("states", "expected an object of one or more states");
    for (auto it = states.begin(); it != states.end(); ++it) {
        std::string place = "states." + it.key();
        const OrderedJson& j = it.value();
        if (it.key() == "any") Refuse(place, "'any' is kept for any-state transitions");
        if (!j.is_object()) Refuse(place, "expected an object");
        OnlyKeys(j, place, {"clip", "pose", "speed"});
        AnimatorController::State state;
        state.name = it.key();
        std::string clip = Text(Need(j, "clip", place), place + ".clip");
        auto found = std::find_if(c.clips.begin(), c.clips.end(), [&](auto& x) { return x.name == clip; });
        if (found == c.clips.end()) Refuse(place + ".clip", "unknown clip '" + clip + "'");
        state.clip = int(found - c.clips.begin());
        if (j.contains("pose")) {
            std::string pose = Text(j["pose"], place + ".pose");
            if (!CreaturePose::KindFromName(pose, &state.pose))
                Refuse(place + ".pose", "unknown pose '" + pose + "' (none idle walk run attack hit dead)");
        } else {
            CreaturePose::KindFromName(state.name, &state.pose);
        }
        if (j.contains("speed")) {
            state.speed = Number(j["speed"], place + ".speed");
            if (!(state.speed > 0)) Refuse(place + ".speed", "must be above 0");
        }
        c.states.push_back(std::move(state));
    }
}

void ParseTransitions(AnimatorController& c, const OrderedJson& transitions)
{
    if (!transitions.is_array()) Refuse("transitions", "expected an array");
    std::vector<AnimatorController::Transition> any, own;
    for (std::size_t i = 0; i < transitions.size(); ++i) {
        std::string place = "transitions[" + std::to_string(i) + "]";
        const OrderedJson& j = transitions[i];
        if (!j.is_object()) Refuse(place, "expected an object");
        OnlyKeys(j, place, {"from", "to", "when", "exitTime", "blend"});
        AnimatorController::Transition t;
        std::string to = Text(Need(j, "to", place), place + ".to");
        t.to = c.StateIndex(to);
        if (t.to < 0) Refuse(place + ".to", "unknown state '" + to + "'");
        if (j.contains("when")) {
            const OrderedJson& when = j["when"];
            if (!when.is_array()) Refuse(place + ".when", "expected an array of conditions");
            for (std::size_t k = 0; k < when.size(); ++k) {
                std::string at = place + ".when[" + std::to_string(k) + "]";
                t.when.push_back(ParseCondition(c, Text(when[k], at), at));
            }
        }
        if (j.contains("exitTime")) {
            t.exitTime = Number(j["exitTime"], place + ".exitTime");
            if (t.exitTime < 0) Refuse(place + ".exitTime", "must be 0 or more");
        }
        if (j.contains("blend")) {
            t.blend = Number(j["blend"], place + ".blend");
            if (t.blend < 0) Refuse(place + ".blend", "must be 0 or more");
        }
        const OrderedJson& from = Need(j, "from", place);
        std::vector<std::string> names;
        if (from.is_array()) {
            if (from.empty()) Refuse(place + ".from", "an empty list of states");
            for (std::size_t k = 0; k < from.size(); ++k) names.push_back(Text(from[k], place + ".from[" + std::to_string(k) + "]"));
        } else {
            names.push_back(Text(from, place + ".from"));
        }
        for (const std::string& name : names) {
            if (name == "any") {
                if (t.when.empty()) Refuse(place, "an any-state transition needs a condition, or it would fire every frame");
                t.from = -1;
                any.push_back(t);
                continue;
            }
            t.from = c.StateIndex(name);
            if (t.from < 0) Refuse(place + ".from", "unknown state '" + name + "'");
            own.push_back(t);
        }
    }
    c.transitions = std::move(any);
    c.transitions.insert(c.transitions.end(), own.begin(), own.end());
}

}  // namespace

std::shared_ptr<const AnimatorController> AnimatorController::TryParse(const std::string& text, const std::string& name,
                                                                       std::string* error)
{
    auto c = std::make_shared<AnimatorController>();
    c->name = name;
    try {
        OrderedJson doc;
        std::string why;
        if (!ParseData(text, doc, why)) Refuse("document", why);
        if (!doc.is_object()) Refuse("document", "expected an object");
        OnlyKeys(doc, "document", {"parameters", "triggers", "clips", "states", "defaultState", "transitions"});
        std::set<std::string> names;
        if (doc.contains("parameters")) {
            const OrderedJson& p = doc["parameters"];
            if (!p.is_object()) Refuse("parameters", "expected an object of name: default value");
            for (auto it = p.begin(); it != p.end(); ++it) {
                if (!IsName(it.key())) Refuse("parameters", "'" + it.key() + "' is not a name");
                long long value = 0;
                if (!codec::Integer(it.value(), INT_MIN, INT_MAX, value, why)) Refuse("parameters." + it.key(), why);
                names.insert(it.key());
                c->parameters.push_back({it.key(), int(value)});
            }
        }
        if (doc.contains("triggers")) {
            const OrderedJson& t = doc["triggers"];
            if (!t.is_array()) Refuse("triggers", "expected an array of names");
            for (std::size_t i = 0; i < t.size(); ++i) {
                std::string place = "triggers[" + std::to_string(i) + "]";
                std::string trigger = Text(t[i], place);
                if (!IsName(trigger)) Refuse(place, "'" + trigger + "' is not a name");
                if (!names.insert(trigger).second) Refuse(place, "'" + trigger + "' is already a parameter or trigger");
                c->triggers.push_back(trigger);
            }
        }
        ParseClips(*c, Need(doc, "clips", "document"));
        ParseStates(*c, Need(doc, "states", "document"));
        if (doc.contains("defaultState")) {
            std::string d = Text(doc["defaultState"], "defaultState");
            c->defaultState = c->StateIndex(d);
            if (c->defaultState < 0) Refuse("defaultState", "unknown state '" + d + "'");
        }
        if (doc.contains("transitions")) ParseTransitions(*c, doc["transitions"]);
    } catch (const Refusal& r) {
        if (error) *error = DataError(name, r.place, r.reason);
        return nullptr;
    }
    return c;
}

std::shared_ptr<const AnimatorController> AnimatorController::Parse(const std::string& json, const std::string& name)
{
    std::string error;
    auto c = TryParse(json, name, &error);
    if (!c) Log::Error("AnimatorController: " + error);
    return c;
}

std::shared_ptr<const AnimatorController> AnimatorController::Load(const std::string& path)
{
    std::ifstream in(path);
    if (!in) {
        Log::Error("AnimatorController: " + path + ": cannot open the file");
        return nullptr;
    }
    std::stringstream text;
    text << in.rdbuf();
    return Parse(text.str(), path);
}

int AnimatorController::ParameterIndex(const std::string& n) const
{
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == n) return int(i);
    return -1;
}

int AnimatorController::TriggerIndex(const std::string& n) const
{
    auto it = std::find(triggers.begin(), triggers.end(), n);
    return it == triggers.end() ? -1 : int(it - triggers.begin());
}

int AnimatorController::StateIndex(const std::string& n) const
{
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n) return int(i);
    return -1;
}

// Every creature's controller: "a" picks idle (1), walk (2), attack (3) or dead (5); the trigger
// "d" plays a hit reaction that ends with ADamage and returns to what "a" asks for. AAttack marks
// the bite in every pass of the attack clip.
const std::string& AnimatorController::CreatureJson()
{
    static const std::string json = R"({
  "parameters": {"a": 1},
  "triggers": ["d"],
  "clips": {
    "idle":   {"length": 2.0, "loop": true},
    "walk":   {"length": 0.8, "loop": true},
    "attack": {"length": 1.0, "loop": true, "events": [{"time": 0.45, "function": "AAttack"}]},
    "hit":    {"length": 0.5, "events": [{"time": 0.45, "function": "ADamage"}]},
    "dead":   {"length": 1.2}
  },
  "states": {
    "idle":   {"clip": "idle"},
    "walk":   {"clip": "walk"},
    "attack": {"clip": "attack"},
    "hit":    {"clip": "hit"},
    "dead":   {"clip": "dead"}
  },
  "defaultState": "idle",
  "transitions": [
    {"from": "any", "to": "dead", "when": ["a == 5"], "blend": 0.15},
    {"from": "any", "to": "hit", "when": ["d", "a != 5"], "blend": 0.05},
    {"from": ["idle", "walk", "attack"], "to": "idle", "when": ["a == 1"], "blend": 0.25},
    {"from": ["idle", "walk", "attack"], "to": "walk", "when": ["a == 2"], "blend": 0.2},
    {"from": ["idle", "walk", "attack"], "to": "attack", "when": ["a == 3"], "blend": 0.1},
    {"from": "hit", "to": "idle", "when": ["a == 1"], "exitTime": 1.0, "blend": 0.2},
    {"from": "hit", "to": "walk", "when": ["a == 2"], "exitTime": 1.0, "blend": 0.2},
    {"from": "hit", "to": "attack", "when": ["a == 3"], "exitTime": 1.0, "blend": 0.1}
  ]
})";
    return json;
}
