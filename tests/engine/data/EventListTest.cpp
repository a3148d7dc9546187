// Events a designer wires in data: what they call, in which order, in copies, and what is refused.
#include "AssetDir.h"
#include "EngineFixture.h"

#include "engine/core/EventList.h"
#include "engine/core/FieldCodecs.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneManager.h"

namespace {
// Global because the bells are created from data and have no other way to reach the test. SetUp
// empties it.
std::vector<std::string> heard;  // what the bells did, in order

// The three operations cover the shapes of argument a call can carry here: none, a whole number
// and a string. Each entry starts with the object's name, which tells a copy's calls from the
// original's.
class Bell : public Behaviour {
public:
    static void Describe(TypeInfo<Bell>& t)
    {
        t.Op("Ring", &Bell::Ring).Op("RingTimes", &Bell::RingTimes).Op("Say", &Bell::Say);
    }
    void Ring() { heard.push_back(gameObject().name + " rings"); }
    void RingTimes(int n) { heard.push_back(gameObject().name + " rings " + std::to_string(n)); }
    void Say(std::string s) { heard.push_back(gameObject().name + " says " + s); }
};

// Describing the list as a field lets a document fill it with calls, while code adds listeners to
// the same object.
class Lever : public Behaviour {
public:
    EventList onPull;
    static void Describe(TypeInfo<Lever>& t) { t.Field("onPull", &Lever::onPull); }
};
}  // namespace

class EventLists : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        heard.clear();
        MF_REGISTER(Bell);
        MF_REGISTER(Lever);
        SceneManager::Install();
        SceneManager::waitForParse = true;
        // Two calls go to the child and one to the root itself. A target names an object, and the
        // operation is found on the Bell that object carries, which is why the root has one beside
        // its Lever.
        assets.Write("templates/Tower.json", R"({"objects": [
            {"id": "root", "name": "Tower", "components": [{"type": "Lever", "fields": {"onPull": [
                {"target": "@bell", "op": "Ring"},
                {"target": "@bell", "op": "RingTimes", "arg": 3},
                {"target": "@root", "op": "Say", "arg": "done"}]}}, {"type": "Bell"}]},
            {"id": "bell", "name": "Bell", "parent": "@root", "components": [{"type": "Bell"}]}]})");
    }
    AssetDir assets;
};

TEST_F(EventLists, ListenersThenCallsInOrderAndACopyCallsItsOwnParts)
{
    GameObject* t = Resources::LoadTemplate("Tower");
    ASSERT_NE(t, nullptr);
    GameObject* a = Engine::Instantiate(*t);
    a->name = "A";
    Lever* lever = a->GetComponent<Lever>();
    // Added before B is made from A, so that a listener wrongly copied along would be heard when
    // B's lever is pulled.
    lever->onPull.AddListener([] { heard.push_back("listener"); });
    GameObject* b = Engine::Instantiate(*a);
    b->name = "B";
    // Copies keep their names. Without this both children would report as "Bell", and a call that
    // reached the wrong one would go unnoticed.
    b->transform().GetChild(0)->gameObject().name = "BBell";

    lever->onPull.Invoke();
    // The listener comes first although the calls from data were there before it was added.
    EXPECT_EQ(heard, (std::vector<std::string>{"listener", "Bell rings", "Bell rings 3", "A says done"}));
    heard.clear();
    b->GetComponent<Lever>()->onPull.Invoke();
    EXPECT_EQ(heard, (std::vector<std::string>{"BBell rings", "BBell rings 3", "B says done"}))
        << "a copy's calls reach the copy's own objects, and the listener stays with the original";
}

TEST_F(EventLists, GoneTargetsAreSkippedAndAMisspeltOperationIsLogged)
{
    // "Gone" has to exist while the scene loads, since a reference to nothing would refuse the
    // document. The misspelt operation passes the load, as names are only looked up on the call.
    assets.Write("scenes/Yard.json", R"({"objects": [
        {"id": "lever", "name": "Lever", "components": [{"type": "Lever", "fields": {"onPull": [
            {"target": "@gone", "op": "Ring"}, {"target": "@bell", "op": "Rnig"}, {"target": "@bell", "op": "Ring"}]}}]},
        {"id": "gone", "name": "Gone", "components": [{"type": "Bell"}]},
        {"id": "bell", "name": "Bell", "components": [{"type": "Bell"}]}]})");
    ASSERT_TRUE(SceneManager::LoadScene("Yard"));
    // Takes effect at once, so the target is missing in the Invoke below without a frame in
    // between.
    Engine::DestroyImmediate(GameObject::Find("Gone"));
    LogCapture log;
    GameObject::Find("Lever")->GetComponent<Lever>()->onPull.Invoke();
    // The last of the three calls still runs: neither the missing target nor the unknown name
    // stops the list.
    EXPECT_EQ(heard, (std::vector<std::string>{"Bell rings"}));
    EXPECT_TRUE(log.Contains("Rnig"));
}

TEST_F(EventLists, MalformedCallsAreRefusedWithThePlace)
{
    // The [0] in the messages is the call's place in the list; each list here holds a single call.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"op": "Ring"})", "onPull: [0]: a call needs a \"target\""},
        {R"({"target": "@bell"})", "onPull: [0]: a call needs an \"op\""},
        {R"({"target": "@bell", "op": ""})", "onPull: [0]: op: an empty operation name"},
        {R"({"target": "@bell", "op": "Ring", "when": 1})", "unknown field \"when\" (known: target, op, arg)"},
        {R"({"target": "@bell", "op": "Ring", "arg": [1]})", "arg: expected a number, a bool or a string"},
        {R"({"target": "@nobody", "op": "Ring"})", "target: dangling reference \"@nobody\""},
    };
    for (auto [call, message] : cases) {
        SCOPED_TRACE(call);
        LogCapture log;
        // The lever's own object has the id "bell", so "@bell" resolves and the fault in the call
        // is the only one in the document.
        assets.Write("scenes/Bad.json", std::string(R"({"objects": [{"id": "bell", "components": [
            {"type": "Lever", "fields": {"onPull": [)") +
                                            call + "]}}]}]}");
        EXPECT_FALSE(SceneManager::LoadScene("Bad"));
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].second.find(message), std::string::npos) << log.Lines()[0].second;
    }
}
