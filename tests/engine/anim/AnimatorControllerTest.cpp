// Controller documents: the creatures' one reads right, malformed ones are refused with the place.

#include "engine/anim/AnimatorController.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>

namespace {

using Json = nlohmann::ordered_json;

// Feeds controller documents to AnimatorController::Parse and checks either the parsed tables or
// the single error that refuses them. The built-in creature document and small edits of Base()
// cover the accepted side. The refusal test breaks one thing at a time, parses the result under
// the name "doc" and looks for the place and reason in the captured log. States, clips and
// transitions refer to each other by index, so the checks go from a name to an index and then into
// the matching list.
TEST(AnimatorControllerTest, CreatureControllerReadsAsWritten)
{
    auto c = AnimatorController::Parse(AnimatorController::CreatureJson(), "creature");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->parameters.size(), 1u);
    EXPECT_EQ(c->parameters[0].defaultValue, 1);
    // Triggers are numbered apart from integer parameters: "d" is trigger 0 although the parameter
    // list already has an entry 0.
    EXPECT_EQ(c->TriggerIndex("d"), 0);
    EXPECT_EQ(c->states[std::size_t(c->defaultState)].name, "idle");
    // A state holds only the index of its clip, so this goes from the name "attack" to the state,
    // and from there to the clip.
    const auto& attack = c->clips[std::size_t(c->states[std::size_t(c->StateIndex("attack"))].clip)];
    ASSERT_EQ(attack.events.size(), 1u);
    EXPECT_EQ(attack.events[0].function, "AAttack");
    EXPECT_TRUE(attack.loop);
    EXPECT_EQ(c->states[std::size_t(c->StateIndex("dead"))].pose, CreaturePose::Kind::Dead);
    // any-state transitions come first; a list of sources becomes one transition each
    EXPECT_EQ(c->transitions[0].from, -1);
    // A source of -1 stands for any state, not for an entry in states.
    EXPECT_EQ(c->transitions[1].from, -1);
    EXPECT_EQ(c->transitions.size(), 2u + 9u + 3u);
}

// The smallest document the cases need: one parameter, one trigger, two clips, two states and one
// transition. It has to stay valid, because each refusal case relies on its own edit being the
// only fault. Each call parses a fresh copy, so edits do not leak between cases.
Json Base()
{
    return Json::parse(R"({"parameters": {"a": 1}, "triggers": ["d"],
        "clips": {"idle": {"length": 1, "loop": true}, "attack": {"length": 1, "events": [{"time": 0.5, "function": "AAttack"}]}},
        "states": {"idle": {"clip": "idle"}, "attack": {"clip": "attack"}},
        "transitions": [{"from": "idle", "to": "attack", "when": ["a == 3"]}]})");
}

TEST(AnimatorControllerTest, NamesKeepTheOrderOfTheFile)
{
    // Base() lists idle before attack, the reverse of their sorted order.
    Json j = Base();
    // "z" comes before "a" on purpose. A container that sorted its keys would put "a" at index 0,
    // and the checks below expect it at index 1 with the value 2.
    j["parameters"] = Json::parse(R"({"z": 3, "a": 2})");
    auto c = AnimatorController::Parse(j.dump(), "doc");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->states[std::size_t(c->defaultState)].name, "idle")
        << "without defaultState the first state is the default";
    EXPECT_EQ(c->clips[0].name, "idle");
    ASSERT_EQ(c->parameters.size(), 2u);
    EXPECT_EQ(c->parameters[0].name, "z");
    EXPECT_EQ(c->ParameterIndex("a"), 1);
    EXPECT_EQ(c->parameters[1].defaultValue, 2);
}

TEST(AnimatorControllerTest, MalformedDocumentsAreRefusedNamingPlaceAndReason)
{
    // Exactly one of text and edit is set. Raw text is for input that is not an object or not JSON
    // at all, which editing a parsed Base() cannot easily produce.
    struct Case {
        const char* text;  // used when set, else Base() edited
        std::function<void(Json&)> edit;
        // Matched as a substring of the logged line, so some cases give the full place and others
        // only the reason.
        const char* message;
    };
    // In the first case the text is 10 bytes long, so the parser fails on the end of input,
    // reported as byte 11.
    const Case cases[] = {
        {"{\"clips\": ", nullptr, "doc: document: byte 11: not valid JSON"},
        {"[1, 2]", nullptr, "doc: document: expected an object"},
        {nullptr, [](Json& j) { j.erase("clips"); }, "doc: document: missing \"clips\""},
        {nullptr, [](Json& j) { j["colour"] = 1; }, "doc: document: unknown key \"colour\""},
        {nullptr, [](Json& j) { j["parameters"]["a"] = 1.5; }, "doc: parameters.a: expected an integer"},
        {nullptr, [](Json& j) { j["triggers"] = {"a"}; }, "doc: triggers[0]: 'a' is already a parameter or trigger"},
        {nullptr, [](Json& j) { j["clips"]["idle"]["length"] = 0; }, "doc: clips.idle.length: must be above 0"},
        {nullptr, [](Json& j) { j["clips"]["idle"]["length"] = "long"; }, "doc: clips.idle.length: expected a number"},
        {nullptr, [](Json& j) { j["clips"]["idle"]["lenght"] = 2; }, "doc: clips.idle: unknown key \"lenght\""},
        {nullptr, [](Json& j) { j["clips"]["attack"]["events"][0]["time"] = 1.5; },
         "doc: clips.attack.events[0].time: 1.500000 lies outside the clip"},
        {nullptr, [](Json& j) { j["clips"]["attack"]["events"][0].erase("function"); },
         "doc: clips.attack.events[0]: missing \"function\""},
        {nullptr, [](Json& j) { j["states"]["idle"]["clip"] = "idel"; }, "doc: states.idle.clip: unknown clip 'idel'"},
        {nullptr, [](Json& j) { j["states"]["idle"]["pose"] = "dance"; },
         "doc: states.idle.pose: unknown pose 'dance'"},
        {nullptr, [](Json& j) { j["defaultState"] = "sleep"; }, "doc: defaultState: unknown state 'sleep'"},
        {nullptr, [](Json& j) { j["transitions"][0]["to"] = "run"; }, "doc: transitions[0].to: unknown state 'run'"},
        {nullptr,
         [](Json& j) {
             // The braces make a JSON array of two names. "idle" exists, yet one unknown source is
             // enough to refuse the whole document.
             j["transitions"][0]["from"] = {"idle", "swim"};
         },
         "doc: transitions[0].from: unknown state 'swim'"},
        {nullptr, [](Json& j) { j["transitions"][0]["when"][0] = "b == 3"; },
         "doc: transitions[0].when[0]: unknown parameter 'b'"},
        {nullptr, [](Json& j) { j["transitions"][0]["when"][0] = "a = 3"; },
         "doc: transitions[0].when[0]: 'a = 3' has no comparison"},
        {nullptr, [](Json& j) { j["transitions"][0]["when"][0] = "a == three"; }, "must compare with a whole number"},
        {nullptr, [](Json& j) { j["transitions"][0]["when"][0] = "a"; }, "'a' is an integer parameter"},
        {nullptr, [](Json& j) { j["transitions"][0]["when"][0] = "d == 1"; }, "'d' is a trigger"},
        {nullptr, [](Json& j) { j["transitions"][0]["when"][0] = "x"; }, "unknown trigger 'x'"},
        {nullptr,
         [](Json& j) {
             // Both edits are needed to reach this rule: the source becomes any state and the
             // condition goes away.
             j["transitions"][0]["from"] = "any";
             j["transitions"][0].erase("when");
         },
         "doc: transitions[0]: an any-state transition needs a condition"},
        {nullptr, [](Json& j) { j["transitions"][0]["exitTime"] = -1; },
         "doc: transitions[0].exitTime: must be 0 or more"},
    };
    for (const Case& c : cases) {
        std::string text = c.text ? c.text : [&] {
            Json j = Base();
            c.edit(j);
            return j.dump();
        }();
        SCOPED_TRACE(text);
        // Created before Parse so that it catches the error, and anew for each case so that lines
        // from earlier cases do not count.
        LogCapture log;
        EXPECT_FALSE(AnimatorController::Parse(text, "doc"));
        auto lines = log.Lines();
        // Exactly one line: a refusal reports one problem, not a trail of follow-up errors. It is
        // an ASSERT because lines[0] is read next.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].first, LogLevel::Error);
        EXPECT_NE(lines[0].second.find(c.message), std::string::npos) << lines[0].second;
    }
    EXPECT_TRUE(AnimatorController::Parse(Base().dump(), "doc"));  // the unedited base is fine
}

TEST(AnimatorControllerTest, MissingFileIsOneError)
{
    LogCapture log;
    EXPECT_FALSE(AnimatorController::Load("/nonexistent/creature.json"));
    EXPECT_EQ(log.Count("/nonexistent/creature.json: cannot open the file"), 1);
}

}  // namespace
