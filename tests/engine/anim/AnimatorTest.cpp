// The Animator component: the creatures' controller on an object, its events as messages, its poses.
#include "AssetDir.h"
#include "EngineFixture.h"

#include "engine/anim/Animator.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Log.h"
#include "engine/data/SceneManager.h"

namespace {

// Counts the animation events that reach its object.
class EventCounter : public Behaviour {
public:
    int attacks = 0, damages = 0;
    void AAttack() { ++attacks; }
    void ADamage() { ++damages; }
    static void Describe(TypeInfo<EventCounter>& t)
    {
        // The name given here must equal the "function" text of the clip event, since the event
        // reaches the object as a message looked up by name.
        t.Op("AAttack", &EventCounter::AAttack);
        t.Op("ADamage", &EventCounter::ADamage);
    }
};

// Fixture for the Animator as a component on a real object, driven by engine frames instead of
// direct Update calls. The base SetUp runs first, then the component types, the animator and the
// scene loader are set up, because the tests use both AddComponent and scene files.
class AnimatorTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        RegisterAnimComponents();
        Animator::Install();
        SceneManager::Install();
        // Registration lets a scene file name this type, as the "Eye" object does below.
        MF_REGISTER(EventCounter);
    }
    // A creature: the animator and the counter on one object, with a body and a head under it.
    Animator* MakeCreature()
    {
        GameObject* go = GameObject::Create("Creature");
        // Kept inactive while it is put together, so the animator first becomes active with its
        // controller, its counter and its named parts all in place.
        go->SetActive(false);
        auto* a = go->AddComponent<Animator>();
        a->controller = Assets::Load<AnimatorController>("Creature");
        counter = go->AddComponent<EventCounter>();
        GameObject* body = GameObject::Create("Body");
        body->transform().SetParent(&go->transform(), false);
        // Set after parenting, so these are offsets from the parent.
        // NamedPartsTakeThePoseOnTopOfTheirRest repeats the same numbers as the rest positions.
        body->transform().SetLocalPosition({0, 0.5f, 0});
        GameObject* head = GameObject::Create("Head");
        head->transform().SetParent(&body->transform(), false);
        head->transform().SetLocalPosition({0, 0.2f, 0.4f});
        go->SetActive(true);
        return a;
    }
    // Points to the counter of the creature made last; a further MakeCreature call replaces it.
    EventCounter* counter = nullptr;
};

}  // namespace

TEST_F(AnimatorTest, StatesFollowTheCreatureParameters)
{
    struct Case {
        void (*set)(Animator&);
        const char* state;
    };
    const Case cases[] = {
        {[](Animator&) {}, "idle"},
        {[](Animator& a) { a.SetInteger("a", 2); }, "walk"},
        {[](Animator& a) { a.SetInteger("a", 3); }, "attack"},
        {[](Animator& a) { a.SetTrigger("d"); }, "hit"},
        {[](Animator& a) { a.SetInteger("a", 5); }, "dead"},
    };
    for (const Case& c : cases) {
        // A new creature for each case, so no case depends on the state the one before it ended
        // in.
        Animator* a = MakeCreature();
        c.set(*a);
        Frames(1);
        EXPECT_EQ(a->CurrentState(), c.state);
    }
}

TEST_F(AnimatorTest, InitialisedOnceBoundAndEnabledOnAnActiveObject)
{
    GameObject* go = GameObject::Create("Creature");
    go->SetActive(false);
    auto* a = go->AddComponent<Animator>();
    // Three things are needed at once: a controller, an active object and an enabled component.
    // The test adds them one by one, then takes one away.
    EXPECT_FALSE(a->IsInitialized()) << "no controller yet";
    a->controller = Assets::Load<AnimatorController>("Creature");
    EXPECT_FALSE(a->IsInitialized()) << "inactive object";
    go->SetActive(true);
    EXPECT_TRUE(a->IsInitialized());
    a->SetEnabled(false);
    EXPECT_FALSE(a->IsInitialized());
    a->SetInteger("a", 3);  // kept for when it is enabled again
    Frames(5);
    EXPECT_EQ(a->CurrentState(), "idle");
    a->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(a->CurrentState(), "attack");
}

TEST_F(AnimatorTest, AttackEventReachesTheObjectOncePerPassOnGameTime)
{
    Animator* a = MakeCreature();
    a->SetInteger("a", 3);
    Run(3.0);  // the 1 s attack clip fires AAttack at 0.45 s of each pass
    // The bites fall at 0.45, 1.45 and 2.45 s.
    EXPECT_EQ(counter->attacks, 3);

    a->SetEnabled(false);
    Run(2.0);
    EXPECT_EQ(counter->attacks, 3) << "a disabled animator fires nothing";
    a->SetEnabled(true);

    Time::timeScale = 0.0001f;
    // Two seconds at this scale move the clip by only 0.0002 s, far from the next bite.
    Run(2.0);
    EXPECT_EQ(counter->attacks, 3) << "paused with the game";
    Time::timeScale = 1;
    Run(1.0);
    // The clip stood at about 3.0 s through the disabled and the paused stretch, so this second
    // takes it to 4.0 and passes only the bite at 3.45.
    EXPECT_EQ(counter->attacks, 4);

    a->SetTrigger("d");
    Run(1.0);
    EXPECT_EQ(counter->damages, 1) << "the hit reaction's end";
}

TEST_F(AnimatorTest, NamedPartsTakeThePoseOnTopOfTheirRest)
{
    Animator* a = MakeCreature();
    Transform& body = *a->transform().Find("Body");
    Transform& head = *body.Find("Head");
    a->SetInteger("a", 3);
    bool moved = false;
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        const CreaturePose::Pose pose = a->Playback().Pose();
        // Exact equality: each frame sets the rest position plus the pose offset. Adding to the
        // current position instead would drift further every frame.
        EXPECT_EQ(body.LocalPosition(), Vec3(0, 0.5f, 0) + pose[CreaturePose::Body].position);
        EXPECT_EQ(head.LocalPosition(), Vec3(0, 0.2f, 0.4f) + pose[CreaturePose::Head].position);
        // The dot product of two unit quaternions is 1 when they are the same rotation. The head
        // rests unrotated, so its local rotation is the pose's own.
        EXPECT_NEAR(glm::dot(head.LocalRotation(), pose[CreaturePose::Head].rotation), 1, 1e-5f);
        // Without this check the loop would also pass if the pose were all zeros and nothing
        // moved.
        moved |= glm::distance(body.LocalPosition(), Vec3(0, 0.5f, 0)) > 0.01f;
    }
    EXPECT_TRUE(moved) << "the attack moves the body";
}

TEST_F(AnimatorTest, SceneNamesControllersBuiltInOrFromData)
{
    AssetDir assets;
    assets.Write("data/anim/Blink.json", R"({"clips": {"open": {"length": 0.5, "loop": true,
        "events": [{"time": 0.25, "function": "AAttack"}]}}, "states": {"open": {"clip": "open"}}})");
    // The misspelt key is deliberate: it makes the controller file itself fail to parse, unlike
    // "Missing", which has no file at all.
    assets.Write("data/anim/Broken.json", R"({"clips": {"open": {"lenght": 0.5}}})");
    assets.Write("scenes/Den.json", R"({"objects": [
        {"name": "Wolf", "components": [{"type": "Animator", "fields": {"controller": "Creature"}}]},
        {"name": "Eye", "components": [{"type": "Animator", "fields": {"controller": "Blink", "speed": 2}},
                                       {"type": "EventCounter"}]}]})");
    ASSERT_TRUE(SceneManager::LoadScene("Den"));
    EXPECT_TRUE(GameObject::Find("Wolf")->GetComponent<Animator>()->IsInitialized());
    auto* eye = GameObject::Find("Eye")->GetComponent<EventCounter>();
    Run(1.0);
    // At speed 2 a pass takes 0.25 s of game time, with the event halfway through it: 0.125,
    // 0.375, 0.625 and 0.875 s.
    EXPECT_EQ(eye->attacks, 4) << "four passes of the 0.5 s clip at double speed";

    struct Case {
        const char* name;
        int lines;  // a broken file says why, then the scene says where
    };
    for (Case c : {Case{"Missing", 1}, Case{"Broken", 2}}) {
        // The same scene file is rewritten for each case, with only the controller name changed.
        assets.Write(
            "scenes/Bad.json",
            std::string(
                R"({"objects": [{"name": "X", "components": [{"type": "Animator", "fields": {"controller": ")") +
                c.name + "\"}}]}]}");
        LogCapture log;
        EXPECT_FALSE(SceneManager::LoadScene("Bad", LoadSceneMode::Additive)) << c.name;
        EXPECT_EQ(int(log.Lines().size()), c.lines) << c.name;
        EXPECT_TRUE(log.Contains("fields.controller")) << c.name;
    }
}
