/*
 * Turns a JSON document into a checked state machine, or into one message that says where it is
 * wrong. Parsing runs in a fixed order, parameters, triggers, clips, states, default state,
 * transitions, because later parts turn names into indices of earlier ones. The first failure ends
 * the parse and the half-filled controller is dropped. Load reads a file and hands its text to
 * Parse, which logs what TryParse reports. The built-in creature document is kept here too and
 * takes the same path.
 */
#include "engine/anim/AnimatorController.h"

#include "engine/core/DataFile.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace {

using OrderedJson = nlohmann::ordered_json;
using Controller = AnimatorController;

// Callers return its result as their own failure. The place leads the message, as in
// "transitions[2].when[0]: unknown trigger 'x'".
bool Refuse(std::string& err, const std::string& place, const std::string& why)
{
    return codec::Fail(err, place + ": " + why);
}

// The names of one of the document's maps in the order the file gives them: the first state is the
// default one and parameters keep their order. Every value is read from the unordered copy.
std::vector<std::string> NamesInOrder(const OrderedJson& doc, const char* key)
{
    std::vector<std::string> names;
    // A missing key or a value that is not an object gives an empty list; callers check for those
    // cases themselves.
    if (auto it = doc.find(key); it != doc.end() && it->is_object())
        for (auto& [name, value] : it->items()) names.push_back(name);
    return names;
}

// A letter or underscore, then letters, digits or underscores: "ADamage" passes, "2a" and "" do
// not. The casts matter because the character tests are undefined for negative char values.
bool IsName(const std::string& s)
{
    return !s.empty() && (std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_') &&
           std::all_of(s.begin(), s.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// Needs the parameters and triggers to be parsed already, since names become indices here. "a ==
// 3" loses its spaces, splits into the name "a" and the rest "==3", and with "a" as the first
// parameter gives {0, Equal, 3}.
bool ParseCondition(const Controller& c, const std::string& text, const std::string& place, Controller::Condition& out,
                    std::string& err)
{
    using Op = Controller::Op;
    std::string s;
    for (char ch : text)
        if (!std::isspace(static_cast<unsigned char>(ch))) s += ch;
    std::size_t nameEnd = 0;
    while (nameEnd < s.size() && (std::isalnum(static_cast<unsigned char>(s[nameEnd])) || s[nameEnd] == '_')) ++nameEnd;
    std::string name = s.substr(0, nameEnd);
    if (!IsName(name)) return Refuse(err, place, "'" + text + "' does not start with a parameter or trigger name");
    // Nothing follows the name, so it has to be a trigger. The stored index then points into
    // triggers, while a comparison's index points into parameters; the op tells which.
    if (nameEnd == s.size()) {
        int trigger = c.TriggerIndex(name);
        if (trigger >= 0) {
            out = {trigger, Op::Trigger, 0};
            return true;
        }
        if (c.ParameterIndex(name) >= 0)
            return Refuse(err, place, "'" + name + "' is an integer parameter: compare it, as in '" + name + " == 1'");
        return Refuse(err, place, "unknown trigger '" + name + "'");
    }
    // The two-character operators must come first: if "<" were tried before "<=", "a<=3" would
    // leave "=3" as its number and be refused.
    static const std::pair<const char*, Op> ops[] = {{"==", Op::Equal},     {"!=", Op::NotEqual},
                                                     {"<=", Op::LessEqual}, {">=", Op::GreaterEqual},
                                                     {"<", Op::Less},       {">", Op::Greater}};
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
            // Text that is no number and values too large for an int both end up here, and the
            // length check below refuses them.
            used = 0;
        }
        // stoi stops at the first character it can't use, so "3.5" reads 3 with one of three
        // characters used and is refused. Empty text needs its own test, because 0 used would
        // equal its length of 0.
        if (number.empty() || used != number.size())
            return Refuse(err, place, "'" + text + "' must compare with a whole number");
        int parameter = c.ParameterIndex(name);
        if (parameter < 0) {
            if (c.TriggerIndex(name) >= 0)
                return Refuse(err, place, "'" + name + "' is a trigger: name it alone, without a comparison");
            return Refuse(err, place, "unknown parameter '" + name + "'");
        }
        out = {parameter, op, value};
        return true;
    }
    // Reached when no operator matches, as with the single equals sign in "a=1".
    return Refuse(err, place, "'" + text + "' has no comparison (== != < <= > >=)");
}

bool ParseClip(const std::string& name, const Json& j, Controller::Clip& clip, std::string& err)
{
    const std::string place = "clips." + name;
    DataReader r(j, err, place);
    clip.name = name;
    // Only length is required; a clip without "loop" plays once.
    if (!r.Only({"length", "loop", "events"}) || !r.Need("length", clip.length) || !r.Read("loop", clip.loop))
        return false;
    // Written as a negation so that a NaN is refused as well as zero and negative lengths.
    if (!(clip.length > 0)) return r.Fail("length", "must be above 0");
    const Json* events = codec::Member(j, "events");
    if (!events) return true;
    if (!events->is_array()) return r.Fail("events", "expected an array");
    for (std::size_t e = 0; e < events->size(); ++e) {
        DataReader er((*events)[e], err, place + ".events[" + std::to_string(e) + "]");
        Controller::Event event;
        if (!er.IsObject("an object with \"time\" and \"function\"") || !er.Only({"time", "function"}) ||
            !er.Need("time", event.time) || !er.Need("function", event.function))
            return false;
        // Both ends are allowed: in a clip of length 0.5 an event at 0, 0.45 or 0.5 passes and one
        // at 0.6 is refused.
        if (event.time < 0 || event.time > clip.length)
            return er.Fail("time", std::to_string(event.time) + " lies outside the clip (0 to " +
                                       std::to_string(clip.length) + ")");
        if (!IsName(event.function)) return er.Fail("function", "'" + event.function + "' is not an operation name");
        clip.events.push_back(event);
    }
    // Playback relies on events being in time order, whatever order the document lists them in.
    // The stable sort keeps events with equal times as written.
    std::stable_sort(clip.events.begin(), clip.events.end(), [](auto& a, auto& b) { return a.time < b.time; });
    return true;
}

// The clip is looked up among those already in the controller, so every clip must be parsed before
// the first state.
bool ParseState(const Controller& c, const std::string& name, const Json& j, Controller::State& state, std::string& err)
{
    const std::string place = "states." + name;
    // In a transition's "from" the word stands for every state, so a state with this name could
    // not be told apart.
    if (name == "any") return Refuse(err, place, "'any' is kept for any-state transitions");
    DataReader r(j, err, place);
    state.name = name;
    std::string clip, pose;
    if (!r.Only({"clip", "pose", "speed"}) || !r.Need("clip", clip) || !r.Read("pose", pose) ||
        !r.Read("speed", state.speed))
        return false;
    auto found = std::find_if(c.clips.begin(), c.clips.end(), [&](auto& x) { return x.name == clip; });
    if (found == c.clips.end()) return r.Fail("clip", "unknown clip '" + clip + "'");
    // An index stays valid when the controller's vectors grow or the controller is moved; a
    // pointer to the clip might not.
    state.clip = int(found - c.clips.begin());
    // Without "pose" the state's own name is tried, and the result is ignored because a state such
    // as "sleep" need not name a pose. A pose that is written out must be known.
    if (!r.Has("pose")) CreaturePose::KindFromName(state.name, &state.pose);
    else if (!CreaturePose::KindFromName(pose, &state.pose))
        return r.Fail("pose", "unknown pose '" + pose + "' (none idle walk run attack hit dead)");
    return state.speed > 0 || r.Fail("speed", "must be above 0");
}

// Needs all states, parameters and triggers in place. Each name in "from" makes its own transition
// with the same target, conditions and times, so ["idle", "walk", "attack"] gives three.
bool ParseTransitions(Controller& c, const Json& transitions, std::string& err)
{
    if (!transitions.is_array()) return Refuse(err, "transitions", "expected an array");
    std::vector<Controller::Transition> any, own;
    for (std::size_t i = 0; i < transitions.size(); ++i) {
        const std::string place = "transitions[" + std::to_string(i) + "]";
        const Json& j = transitions[i];
        DataReader r(j, err, place);
        Controller::Transition t;
        std::string to;
        std::vector<std::string> when, from;
        if (!r.Only({"from", "to", "when", "exitTime", "blend"}) || !r.Need("to", to) || !r.Read("when", when) ||
            !r.Read("exitTime", t.exitTime) || !r.Read("blend", t.blend))
            return false;
        t.to = c.StateIndex(to);
        if (t.to < 0) return r.Fail("to", "unknown state '" + to + "'");
        // The condition is filled in place at the end of the list. A failure may leave it
        // half-filled, which does no harm as the whole parse is given up.
        for (std::size_t k = 0; k < when.size(); ++k)
            if (!ParseCondition(c, when[k], place + ".when[" + std::to_string(k) + "]", t.when.emplace_back(), err))
                return false;
        // The default of -1 means no exit time, so a negative value is refused only when the
        // document gives one.
        if (r.Has("exitTime") && t.exitTime < 0) return r.Fail("exitTime", "must be 0 or more");
        if (t.blend < 0) return r.Fail("blend", "must be 0 or more");
        const Json* f = codec::Member(j, "from");
        // A single state may be written as a plain string. A missing "from" falls through to Need,
        // which reports it.
        if (f && f->is_string()) from.push_back(f->get<std::string>());
        else if (f && !f->is_array()) return r.Fail("from", "expected a state, a list of states or \"any\"");
        else if (!r.Need("from", from)) return false;
        else if (from.empty()) return r.Fail("from", "an empty list of states");
        for (const std::string& name : from) {
            if (name == "any") {
                // An exit time alone is not enough here; at least one condition is required.
                if (t.when.empty())
                    return Refuse(err, place,
                                  "an any-state transition needs a condition, or it would fire every frame");
                t.from = -1;
                any.push_back(t);
                continue;
            }
            t.from = c.StateIndex(name);
            if (t.from < 0) return r.Fail("from", "unknown state '" + name + "'");
            own.push_back(t);
        }
    }
    // Any-state transitions go ahead of the others: a document listing idle to walk and then any
    // to dead is stored with any to dead first. Within each group the document's order stays.
    c.transitions = std::move(any);
    c.transitions.insert(c.transitions.end(), own.begin(), own.end());
    return true;
}

bool ParseController(Controller& c, const std::string& text, std::string& err)
{
    OrderedJson ordered;
    // The message is passed as both target and reason; this works because Refuse builds the new
    // string before handing it on.
    if (!ParseData(text, ordered, err)) return Refuse(err, "document", err);
    // This copy does not keep the order of keys, so names are still taken from the ordered one.
    const Json doc = ordered;
    DataReader r(doc, err);
    if (!r.Only({"comment", "parameters", "triggers", "clips", "states", "defaultState", "transitions"}))
        return Refuse(err, "document", err);
    // With both keys known to exist, the lookups further down can be dereferenced without a null
    // check.
    for (const char* key : {"clips", "states"})
        if (!r.Has(key)) return Refuse(err, "document", std::string("missing \"") + key + "\"");

    // Shared by parameters and triggers, so a name in a condition means one or the other. With a
    // parameter "a", a trigger "a" is refused, as is the second of two equal triggers.
    std::set<std::string> names;
    if (const Json* p = codec::Member(doc, "parameters")) {
        DataReader pr(*p, err, "parameters");
        if (!pr.IsObject("an object of name: default value")) return false;
        for (const std::string& name : NamesInOrder(ordered, "parameters")) {
            if (!IsName(name)) return pr.Fail("'" + name + "' is not a name");
            Controller::Parameter parameter{name, 0};
            if (!pr.Need(name.c_str(), parameter.defaultValue)) return false;
            names.insert(name);
            c.parameters.push_back(parameter);
        }
    }
    if (!r.Read("triggers", c.triggers)) return false;
    for (std::size_t i = 0; i < c.triggers.size(); ++i) {
        const std::string place = "triggers[" + std::to_string(i) + "]";
        const std::string& trigger = c.triggers[i];
        if (!IsName(trigger)) return Refuse(err, place, "'" + trigger + "' is not a name");
        if (!names.insert(trigger).second)
            return Refuse(err, place, "'" + trigger + "' is already a parameter or trigger");
    }

    const Json& clips = *codec::Member(doc, "clips");
    if (!clips.is_object() || clips.empty()) return Refuse(err, "clips", "expected an object of one or more clips");
    for (const std::string& name : NamesInOrder(ordered, "clips"))
        if (!ParseClip(name, *codec::Member(clips, name.c_str()), c.clips.emplace_back(), err)) return false;
    const Json& states = *codec::Member(doc, "states");
    if (!states.is_object() || states.empty()) return Refuse(err, "states", "expected an object of one or more states");
    // The controller is read while its newest state is being filled, which works because
    // ParseState looks only at the finished clips.
    for (const std::string& name : NamesInOrder(ordered, "states"))
        if (!ParseState(c, name, *codec::Member(states, name.c_str()), c.states.emplace_back(), err)) return false;

    std::string defaultState;
    if (!r.Read("defaultState", defaultState)) return false;
    // When the key is absent the index stays 0, the first state in the file. Without this test,
    // the empty string would be looked up as a state name.
    if (r.Has("defaultState")) {
        c.defaultState = c.StateIndex(defaultState);
        if (c.defaultState < 0) return Refuse(err, "defaultState", "unknown state '" + defaultState + "'");
    }
    const Json* transitions = codec::Member(doc, "transitions");
    // Transitions are optional; without them the state changes only when Play is called.
    return !transitions || ParseTransitions(c, *transitions, err);
}

}  // namespace

std::shared_ptr<const AnimatorController> AnimatorController::TryParse(const std::string& text, const std::string& name,
                                                                       std::string* error)
{
    // Filled while still mutable and handed out as const, so sharers cannot change it through the
    // result.
    auto c = std::make_shared<AnimatorController>();
    c->name = name;
    std::string why;
    if (ParseController(*c, text, why)) return c;
    // The caller may pass null to ignore the reason; on success the string is left untouched.
    if (error) *error = DataError(name, "", why);
    return nullptr;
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
    std::string text, error;
    // A read failure is logged here and a parse failure in Parse, so either way there is one
    // message.
    if (!DataFile::Read(path, text, error)) {
        Log::Error("AnimatorController: " + error);
        return nullptr;
    }
    return Parse(text, path);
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

// Sees only the states added so far, which is why the default state and the transitions are
// resolved after all states.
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
    // Traced at speed 1: "d" enters hit, ADamage fires at 0.45 s, and exit time 1.0 lets it leave
    // after one pass of 0.5 s, so the event comes first. Death needs no exit time and can cut the
    // reaction short, while "a != 5" keeps a dead creature from flinching. The eight entries
    // expand to 14 transitions: two from any state, nine between idle, walk and attack, and three
    // out of hit.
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
