#pragma once
// An animation state machine described in data: parameters, triggers, clips with events, states and
// the transitions between them. Shared, read-only, by every Animator that plays it.

#include "engine/anim/CreaturePose.h"

#include <memory>
#include <string>
#include <vector>

// The document (JSON):
//   { "parameters": {"a": 1}, "triggers": ["d"],
//     "clips": {"attack": {"length": 1.0, "loop": true, "events": [{"time": 0.45, "function": "AAttack"}]}},
//     "states": {"attack": {"clip": "attack", "pose": "attack"}}, "defaultState": "idle",
//     "transitions": [{"from": "any", "to": "attack", "when": ["a == 3"]},
//                     {"from": "hit", "to": "walk", "when": ["a == 2"], "exitTime": 1.0, "blend": 0.2}] }
// A condition is "<integer parameter> <op> <whole number>" with op one of == != < <= > >=, or the
// name of a trigger alone. Every condition of a transition must hold. "from" is a state, a list of
// states or "any". A transition into the state already playing is taken only when it waits for a
// trigger or an exit time (it then restarts the state); otherwise a condition that keeps holding
// would restart it every frame.
class AnimatorController {
public:
    enum class Op { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual, Trigger };

    struct Event {
        float time;            // seconds into the clip
        std::string function;  // operation called on the object's behaviours
    };
    struct Clip {
        std::string name;
        float length = 1;  // seconds, > 0
        bool loop = false;
        std::vector<Event> events;  // sorted by time
    };
    struct State {
        std::string name;
        int clip = -1;  // index into clips
        CreaturePose::Kind pose =
            CreaturePose::Kind::None;  // "pose" in the document; default: the state's name if a kind
        float speed = 1;               // clip playback rate
    };
    struct Condition {
        int index;  // parameter or trigger index
        Op op;
        int value = 0;
    };
    struct Transition {
        int from = -1;  // state index; -1 = any state
        int to = 0;
        std::vector<Condition> when;
        float exitTime = -1;  // normalised state time it waits for; < 0 = none
        float blend = 0.1f;   // seconds the pose cross-fades over
    };
    struct Parameter {
        std::string name;
        int defaultValue = 0;
    };

    std::string name;  // where it came from, for messages
    std::vector<Parameter> parameters;
    std::vector<std::string> triggers;
    std::vector<Clip> clips;
    std::vector<State> states;
    std::vector<Transition> transitions;  // any-state ones first, then in document order
    int defaultState = 0;

    // A malformed document gives null and one logged error: "<name>: <place>: <reason>".
    static std::shared_ptr<const AnimatorController> Parse(const std::string& json, const std::string& name);
    static std::shared_ptr<const AnimatorController> Load(const std::string& path);
    // Parse without logging; the message goes to *error.
    static std::shared_ptr<const AnimatorController> TryParse(const std::string& json, const std::string& name,
                                                              std::string* error);
    static const std::string& CreatureJson();  // the creatures' controller (a, d, AAttack, ADamage)

    int ParameterIndex(const std::string& name) const;  // -1 when absent
    int TriggerIndex(const std::string& name) const;
    int StateIndex(const std::string& name) const;
};
