// Values read from data: what each field type accepts and the reason it gives for what it refuses.
#include "EngineFixture.h"

#include "engine/core/Behaviour.h"
#include "engine/core/FieldCodecs.h"

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>

namespace {
// Checks how text from data becomes typed values and how named operations accept their arguments.
// ParseData turns text into a Json, then FieldCodec<V>::Load or a DataReader turns that into a C++
// value; a refusal comes back as false with its reason in a string the caller owns. Besides the
// reasons, the tests check that a refused value leaves its target as it was. Receiver carries the
// rule over to calls: CallOp and SendMessage match an Arg to the operation's parameter type, and a
// mismatch is logged instead of run.
enum class Weather { Clear = 0, Rain = 1, Storm = 5 };
}  // namespace

// Stands outside the anonymous namespace, which closes above and opens again below, because a
// template can only be specialised in a namespace that encloses it.
template <>
struct EnumNames<Weather> {
    // Names match by exact case, so "Storm" is refused. Numbers have to be in the table: 5 loads
    // as Storm, while 2 is refused although it lies between Rain and Storm.
    static constexpr EnumName<Weather> values[] = {
        {Weather::Clear, "clear"}, {Weather::Rain, "rain"}, {Weather::Storm, "storm"}};
};

namespace {
// Loads text into a fresh V; "" when accepted, else the reason.
template <class V>
std::string Load(const std::string& text)
{
    Json j;
    std::string why;
    // The parser can refuse a value before its codec sees it: 1e400 overflows a double and fails
    // here, while 1e39 is a valid double and is refused later, by the float codec. The cases match
    // part of the reason, so the prefix does not disturb them.
    if (!ParseData(text, j, why)) return "parse: " + why;
    V v{};
    return FieldCodec<V>::Load(v, j, nullptr, why) ? std::string() : why;
}

// The std::function hides which V a loader is for, so one table can hold cases for different field
// types.
struct Case {
    const char* type;
    std::function<std::string(const std::string&)> load;
    const char* json;
    const char* reason;  // nullptr: accepted
};

TEST(FieldCodecs, EachTypeAcceptsItsValuesAndRefusesOthersWithAReason)
{
    const auto i = Load<int>;
    const auto u8 = Load<uint8_t>;
    const auto u32 = Load<uint32_t>;
    const auto f = Load<float>;
    const auto e = Load<Weather>;
    const auto q = Load<Quat>;
    const auto v3 = Load<Vec3>;
    const auto list = Load<std::vector<int>>;
    // The integer cases sit on both sides of a limit. 18446744073709551615 is 2^64 - 1, which
    // would become -1 if it were narrowed to int before the range check. An enum number must be
    // written as an integer, so 1.0 is refused where 1 loads. A quaternion of length 2 is
    // accepted, but one of length 0 has no direction to normalise. Inside arrays the reason starts
    // with the index of the element, counted from 0.
    const Case cases[] = {
        {"int", i, "2147483647", nullptr},
        {"int", i, "-2147483648", nullptr},
        {"int", i, "2147483648", "2147483648 is outside -2147483648..2147483647"},
        {"int", i, "-2147483649", "is outside"},
        {"int", i, "18446744073709551615", "is outside"},
        {"int", i, "0.5", "expected an integer"},
        {"int", i, "\"3\"", "expected an integer"},
        {"uint8_t", u8, "255", nullptr},
        {"uint8_t", u8, "256", "256 is outside 0..255"},
        {"uint32_t", u32, "-1", "-1 is outside 0..4294967295"},
        {"float", f, "2", nullptr},
        {"float", f, "-3.4e38", nullptr},
        {"float", f, "1e39", "too large for a float"},
        {"float", f, "1e400", "too large"},
        {"float", f, "true", "expected a number"},
        {"enum", e, "\"storm\"", nullptr},
        {"enum", e, "5", nullptr},
        {"enum", e, "1", nullptr},
        {"enum", e, "2", "expected \"clear\", \"rain\" or \"storm\" (or its number), got 2"},
        {"enum", e, "-1", "got -1"},
        {"enum", e, "\"Storm\"", "got \"Storm\""},
        {"enum", e, "1.0", "got 1.0"},
        {"quat", q, "[0, 90, 0]", nullptr},
        {"quat", q, "[0, 0, 0, 2]", nullptr},
        {"quat", q, "[0, 0, 0, 0]", "length 0"},
        {"quat", q, "[0, 0, 1e39, 1]", "[2]: 1e+39 is too large for a float"},
        {"quat", q, "[1, 2]", "expected Euler angles"},
        {"vec3", v3, "[1, \"2\", 3]", "[1]: expected a number"},
        {"list", list, "[1, 2, 3000000000]", "[2]: 3000000000 is outside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.json);
        const std::string why = c.load(c.json);
        // An accepted value gives "", which also fails the search in the else branch, so a bad
        // value that slips through is caught.
        if (!c.reason) EXPECT_EQ(why, "");
        else EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
}

TEST(FieldCodecs, RefusedValuesLeaveTheFieldAsItWas)
{
    Json j;
    std::string why;
    // 1e39 parses as a double, so the refusal comes only at the third component. A codec that
    // wrote as it went would leave (1, 2, 7) behind instead of (7, 7, 7).
    ASSERT_TRUE(ParseData("[1, 2, 1e39]", j, why));
    Vec3 v(7);
    EXPECT_FALSE(FieldCodec<Vec3>::Load(v, j, nullptr, why));
    EXPECT_EQ(v, Vec3(7));
    Quat q = QuatEuler(0, 45, 0);
    ASSERT_TRUE(ParseData("[0, 0, 0, 0]", j, why));
    EXPECT_FALSE(FieldCodec<Quat>::Load(q, j, nullptr, why));
    // A NaN length would fail this comparison too, so it also catches a division by the zero
    // length.
    EXPECT_NEAR(glm::length(q), 1, 1e-6) << "not turned into NaN";
}

TEST(ParseData, RefusesWhatWouldThrowOrNestTooDeepAndSaysAtWhichByte)
{
    const auto nested = [](int depth) { return std::string(size_t(depth), '[') + std::string(size_t(depth), ']'); };
    struct Text {
        std::string text;
        const char* reason;  // nullptr: parses
    };
    // Bytes count from 1: in {"a": 1e400} the number starts at byte 7, and with 65 opening
    // brackets the one too many is byte 65. A number too small for a double, such as 1e-400, is
    // accepted, and digits inside a string are not taken for a number. The byte 0xff cannot occur
    // in UTF-8, so that string is not valid JSON.
    const Text cases[] = {
        {R"({"a": [1, 2.5, -3e10, "1e400 inside a string"]})", nullptr},
        {R"({"a": 1e-400})", nullptr},
        {R"({"a": 1e400})", "byte 7: the number 1e400 is too large"},
        {R"({"a": -1e400})", "byte 7: the number -1e400 is too large"},
        {R"({"a": "\"[[[[", "b": 1})", nullptr},
        {nested(kMaxDataDepth), nullptr},
        {nested(kMaxDataDepth + 1), "byte 65: nested deeper than 64 levels"},
        {nested(100000), "nested deeper than 64 levels"},
        {R"({"a": [1, 2})", "not valid JSON"},
        {"", "not valid JSON"},
        {std::string("{\"a\": \"\xff\"}"), "not valid JSON"},
    };
    for (const Text& c : cases) {
        // Cuts the label short, as the deepest case is 200000 characters long.
        SCOPED_TRACE(c.text.substr(0, 60));
        Json j;
        std::string why;
        const bool ok = ParseData(c.text, j, why);
        if (!c.reason) EXPECT_TRUE(ok) << why;
        else EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
}

TEST(DataReader, ReadsKeysByTypeAndNamesTheKeyItRefuses)
{
    Json j;
    std::string why;
    ASSERT_TRUE(ParseData(R"({"radius": 2, "segments": 300, "weather": "rain"})", j, why));
    // The reader writes its reasons into why, so the string has to outlive it, and a later refusal
    // replaces the earlier text.
    DataReader r(j, why);
    float radius = 0;
    int segments = 0, missing = 4;
    Weather weather = Weather::Clear;
    EXPECT_TRUE(r.Only({"radius", "segments", "weather"}));
    EXPECT_TRUE(r.Read("radius", radius, 0.5f, 10) && radius == 2);
    EXPECT_TRUE(r.Read("weather", weather) && weather == Weather::Rain);
    EXPECT_TRUE(r.Read("missing", missing, 0, 10) && missing == 4) << "an absent optional key keeps its default";
    EXPECT_FALSE(r.Read("segments", segments, 3, 256));
    EXPECT_EQ(why, "segments: 300 is outside 3..256");
    // Need refuses an absent key, where Read above returns true and leaves the default alone.
    EXPECT_FALSE(r.Need("colour", radius));
    EXPECT_EQ(why, "missing \"colour\"");
    // Both "segments" and "weather" are unlisted here, but the reason names just the first one
    // found.
    EXPECT_FALSE(r.Only({"radius"}));
    EXPECT_EQ(why, "unknown key \"segments\"");
    EXPECT_EQ(DataError("a.json", "objects[0].fields.radius", "expected a number"),
              "a.json: objects[0].fields.radius: expected a number");
}

TEST(DataReader, APlacedReaderNamesTheObjectInItsRefusals)
{
    Json j;
    std::string why;
    ASSERT_TRUE(ParseData(R"({"length": -1, "rows": 2})", j, why));
    // The third argument is the place put in front of reasons. A bad value joins its key to it
    // with a dot, as in clips.idle.length, while a missing or unknown key follows a colon.
    DataReader r(j, why, "clips.idle");
    float length = 5;
    int rows = 0, cols = 7;
    EXPECT_FALSE(r.Need("length", length, 0, 10));
    EXPECT_EQ(why, "clips.idle.length: -1 is outside 0..10");
    EXPECT_EQ(length, 5) << "a refused value is not written";
    // 2 is also the lower limit, so the limits themselves are allowed.
    EXPECT_TRUE(r.Need("rows", rows, 2, 4) && rows == 2);
    EXPECT_FALSE(r.Need("cols", cols, 2, 4));
    EXPECT_EQ(why, "clips.idle: missing \"cols\"");
    EXPECT_EQ(cols, 7);
    EXPECT_FALSE(r.Only({"length"}));
    EXPECT_EQ(why, "clips.idle: unknown key \"rows\"");
}

// Needs no EnumNames: an operation takes the enum by its number, so 3 arrives as Run.
enum class Gait { Walk = 2, Run = 3 };

// Records what its operations were given, so a test can tell a call that ran from one that was
// refused.
class Receiver : public Behaviour {
public:
    int count = 0;
    float speed = 0;
    std::string said;
    Gait gait = Gait::Walk;
    void Count(int n) { count += n; }
    void Speed(float s) { speed = s; }
    void Say(std::string s) { said = s; }
    Ref<GameObject> taken;
    // Tells a call that passed nullptr from no call at all, since taken reads empty in both cases.
    int takes = 0;
    void Take(GameObject* go)
    {
        taken = go;
        ++takes;
    }
    void Move(Gait g) { gait = g; }
    static void Describe(TypeInfo<Receiver>& t)
    {
        t.Op("Count", &Receiver::Count).Op("Speed", &Receiver::Speed).Op("Say", &Receiver::Say);
        t.Op("Take", &Receiver::Take).Op("Move", &Receiver::Move);
    }
};

class NamedOperations : public EngineTest {};

TEST_F(NamedOperations, AWrongArgumentIsLoggedAndTheOperationDoesNotRun)
{
    MF_REGISTER(Receiver);
    auto* r = GameObject::Create("R")->AddComponent<Receiver>();
    LogCapture log;
    EXPECT_TRUE(r->CallOp("Count", 2));
    EXPECT_TRUE(r->CallOp("Speed", 3)) << "an int converts to a float argument";
    EXPECT_EQ(r->speed, 3.f);
    EXPECT_TRUE(r->CallOp("Move", 3)) << "an enum argument is given by its number";
    EXPECT_EQ(r->gait, Gait::Run);
    struct Wrong {
        const char* op;
        Arg arg;
        const char* line;
    };
    // Conversion goes one way: an int is accepted for a float, but a float is refused for an int
    // even when it is whole, as 2.f is. An enum parameter is reported as an int.
    const Wrong wrong[] = {
        {"Count", 1.5f, "Receiver.Count takes an int, called with a float; not run"},
        {"Count", {}, "Receiver.Count takes an int, called with no argument; not run"},
        {"Speed", std::string("fast"), "Receiver.Speed takes a float, called with a string; not run"},
        {"Say", 4, "Receiver.Say takes a string, called with an int; not run"},
        {"Take", std::string("R"), "Receiver.Take takes an object, called with a string; not run"},
        {"Take", {}, "Receiver.Take takes an object, called with no argument; not run"},
        {"Count", Ref<GameObject>(&r->gameObject()), "Receiver.Count takes an int, called with an object; not run"},
        {"Move", 2.f, "Receiver.Move takes an int, called with a float; not run"},
    };
    for (const Wrong& w : wrong) {
        r->CallOp(w.op, w.arg);
        EXPECT_TRUE(log.Contains(w.line)) << w.line;
    }
    // Still 2 from the one valid call; a 1.5 cut down to 1 and run would have made it 3. Likewise
    // a 2.f accepted by Move would have set gait back to Walk.
    EXPECT_EQ(r->count, 2);
    EXPECT_EQ(r->speed, 3.f);
    EXPECT_EQ(r->said, "");
    EXPECT_EQ(r->takes, 0);
    EXPECT_EQ(r->gait, Gait::Run);
}

// An object handed over as a message's argument: the operation gets the object, or nullptr once
// the object is gone; the other kinds still arrive as before.
TEST_F(NamedOperations, AMessageCarriesAnObjectToAnOperationTakingOne)
{
    MF_REGISTER(Receiver);
    GameObject* receiver = GameObject::Create("R");
    auto* r = receiver->AddComponent<Receiver>();
    GameObject* handed = GameObject::Create("Handed");
    EXPECT_TRUE(receiver->SendMessage("Take", Ref<GameObject>(handed)));
    EXPECT_EQ(r->taken.Get(), handed);
    EXPECT_TRUE(receiver->SendMessage("Say", std::string("hi")));
    EXPECT_EQ(r->said, "hi");

    // The argument keeps a handle, not a bare pointer, so it can outlive the object it names.
    Arg held = Ref<GameObject>(handed);
    Engine::DestroyImmediate(handed);
    // The operation still runs, with nullptr, so one that takes an object must expect it. This is
    // the second call, after the message above.
    EXPECT_TRUE(r->CallOp("Take", held));
    EXPECT_EQ(r->takes, 2);
    EXPECT_EQ(r->taken.Get(), nullptr) << "a handle to an object gone reads empty";
}
}  // namespace
