// Animator playback: clip events, transitions by parameter and trigger, enabling.

#include "engine/anim/AnimatorPlayback.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace {

// Steps AnimatorPlayback by hand and checks which events fire, which state is current and what
// pose results. The first tests use a one-state clip from OneClip, where only time matters; the
// later ones use the creature controller, where the parameter "a" and the trigger "d" drive
// transitions. Events come out through the onEvent callback, which Recorder collects and hands
// over as one string. Parameters only take effect at the next Update, so each check sets a value,
// steps, then looks.
std::shared_ptr<const AnimatorController> OneClip(bool loop)
{
    // The events are listed as 0.5, 0.0, 0.25, out of time order, so the tests also prove that
    // firing follows the times and not the order of the document.
    std::string json = R"({"clips": {"c": {"length": 1.0, "loop": )" + std::string(loop ? "true" : "false") +
                       R"(, "events": [{"time": 0.5, "function": "B"}, {"time": 0.0, "function": "Start"},
                                       {"time": 0.25, "function": "A"}]}},
                           "states": {"s": {"clip": "c"}}})";
    auto c = AnimatorController::Parse(json, "one clip");
    EXPECT_TRUE(c);
    return c;
}

struct Recorder {
    std::vector<std::string> fired;
    void Attach(AnimatorPlayback& a)
    {
        // The callback keeps a pointer to this recorder, so the recorder must stay in place for as
        // long as the animator is updated.
        a.onEvent = [this](const std::string& f) { fired.push_back(f); };
    }
    // Joins the names with spaces and empties the list, so each call covers only what fired since
    // the last one. Nothing fired gives an empty string.
    std::string Take()
    {
        std::string s;
        for (const auto& f : fired) s += (s.empty() ? "" : " ") + f;
        fired.clear();
        return s;
    }
};

TEST(AnimatorPlaybackTest, EventsFireOncePerPassAtTheirTimes)
{
    struct Case {
        const char* what;
        bool loop;
        float dt;
        std::vector<std::string> perUpdate;  // events fired by each successive Update
    };
    // An update fires events after the old time up to and including the new one; the first also
    // includes time 0. With 0.25 s steps, update 1 reaches 0.25 and fires Start and A, update 2
    // fires B at 0.5, update 3 nothing, and update 4 reaches 1.0, which is the next pass's Start.
    // A step of 2.6 s crosses Start at 0, 1 and 2, then A at 2.25 and B at 2.5, so three full
    // sets.
    const Case cases[] = {
        {"quarter steps land exactly on event times", true, 0.25f, {"Start A", "B", "", "Start", "A", "B"}},
        {"half steps", true, 0.5f, {"Start A B", "Start", "A B", "Start"}},
        {"one long step crosses three passes in order",
         true,
         2.6f,
         {"Start A B Start A B Start A B", "Start A B Start A B Start"}},
        {"a clip that does not loop fires once", false, 0.25f, {"Start A", "B", "", "", "", ""}},
        {"a long step over a clip that does not loop", false, 2.6f, {"Start A B", ""}},
        {"a zero step fires only what sits at the start", true, 0.0f, {"Start", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnimatorPlayback animator;
        animator.SetController(OneClip(c.loop));
        Recorder r;
        r.Attach(animator);
        for (std::size_t i = 0; i < c.perUpdate.size(); ++i) {
            animator.Update(c.dt);
            EXPECT_EQ(r.Take(), c.perUpdate[i]) << "update " << i + 1;
        }
    }
}

TEST(AnimatorPlaybackTest, SixtyFramesASecondFireEachEventOncePerLoop)
{
    AnimatorPlayback animator;
    animator.SetController(OneClip(true));
    Recorder r;
    r.Attach(animator);
    std::vector<int> frameOfB;
    for (int frame = 1; frame <= 180; ++frame) {
        animator.Update(1.0f / 60.0f);
        for (const auto& f : r.fired)
            if (f == "B") frameOfB.push_back(frame);
        r.fired.clear();
    }
    // B sits at 0.5 s, which is frame 30, then every 60 frames. 1/60 has no exact float value, so
    // this also demands that rounding does not push an event to the next frame or fire it twice.
    EXPECT_EQ(frameOfB, (std::vector<int>{30, 90, 150}));
    // Normalized time keeps counting whole passes; it does not wrap to 0 at the end of a loop.
    EXPECT_NEAR(animator.NormalizedTime(), 3.0f, 1e-3f);
}

TEST(AnimatorPlaybackTest, HandlerThatStopsTheAnimatorEndsTheFiring)
{
    for (bool jump : {false, true}) {
        AnimatorPlayback animator;
        animator.SetController(OneClip(true));
        std::vector<std::string> fired;
        // The handler changes the animator from inside its own Update. The 2.6 s step has nine
        // events due, but after A the rest must be dropped, whether the handler disables the
        // animator or restarts the state with Play.
        animator.onEvent = [&](const std::string& f) {
            fired.push_back(f);
            if (f == "A") jump ? animator.Play("s") : animator.SetEnabled(false);
        };
        animator.Update(2.6f);
        EXPECT_EQ(fired, (std::vector<std::string>{"Start", "A"})) << (jump ? "Play" : "disable");
    }
}

struct CreatureFixture : ::testing::Test {
    AnimatorPlayback animator;
    Recorder events;
    void SetUp() override
    {
        animator.SetController(AnimatorController::Parse(AnimatorController::CreatureJson(), "creature"));
        events.Attach(animator);
    }
    void Seconds(float s)
    {
        // Adding 0.5 rounds to the nearest frame count, so a product just under a whole number
        // does not lose a frame.
        for (int i = 0; i < int(s * 60 + 0.5f); ++i) animator.Update(1.0f / 60.0f);
    }
};

using CreatureAnimatorTest = CreatureFixture;

TEST_F(CreatureAnimatorTest, ParameterPicksTheState)
{
    EXPECT_EQ(animator.CurrentState(), "idle");
    EXPECT_EQ(animator.GetInteger("a"), 1);
    struct Step {
        int a;
        const char* state;
    };
    // The steps run on one animator, so each starts from the state before it. The value 4 matches
    // no transition and leaves idle alone, and once 5 has led to dead, going back to 2 does not
    // revive the creature.
    for (Step s : {Step{2, "walk"}, Step{3, "attack"}, Step{1, "idle"}, Step{4, "idle"}, Step{2, "walk"},
                   Step{5, "dead"}, Step{2, "dead"}}) {
        animator.SetInteger("a", s.a);
        animator.Update(1.0f / 60.0f);
        EXPECT_EQ(animator.CurrentState(), s.state) << "a = " << s.a;
    }
}

TEST_F(CreatureAnimatorTest, HoldingAValueDoesNotRestartTheState)
{
    animator.SetInteger("a", 3);
    Seconds(2.5f);
    EXPECT_EQ(animator.CurrentState(), "attack");
    // The tolerance is smaller than one frame (about 0.017 s), so the update that enters attack
    // must also advance it by its full step.
    EXPECT_NEAR(animator.NormalizedTime(), 2.5f, 1e-3f);
    EXPECT_EQ(events.Take(), "AAttack AAttack AAttack");  // once per bite
}

TEST_F(CreatureAnimatorTest, TriggerPlaysTheHitOnceAndReturns)
{
    animator.SetInteger("a", 2);
    Seconds(0.5f);
    animator.SetTrigger("d");
    animator.Update(1.0f / 60.0f);
    EXPECT_EQ(animator.CurrentState(), "hit");
    EXPECT_FALSE(animator.GetTrigger("d"));  // used up by the transition
    Seconds(0.5f);
    EXPECT_EQ(events.Take(), "ADamage");
    EXPECT_EQ(animator.CurrentState(), "walk");  // back to what "a" asks for once the hit is over

    animator.SetInteger("a", 5);
    // Gives the animator time to enter dead before the trigger is set; set together with the
    // parameter, the trigger would compete with it.
    Seconds(0.1f);
    animator.SetTrigger("d");
    Seconds(1.0f);
    EXPECT_EQ(animator.CurrentState(), "dead");  // no hit reaction for the dead
    // No transition out of dead uses the trigger, so it stays set until ResetTrigger clears it.
    EXPECT_TRUE(animator.GetTrigger("d"));
    animator.ResetTrigger("d");
    EXPECT_FALSE(animator.GetTrigger("d"));
}

TEST_F(CreatureAnimatorTest, DisabledAnimatorIsNotInitialisedAndStandsStill)
{
    AnimatorPlayback unbound;
    EXPECT_FALSE(unbound.IsInitialized());
    EXPECT_TRUE(animator.IsInitialized());

    animator.SetInteger("a", 3);
    animator.SetEnabled(false);
    EXPECT_FALSE(animator.IsInitialized());
    Seconds(2);
    EXPECT_EQ(animator.CurrentState(), "idle");
    EXPECT_EQ(events.Take(), "");

    animator.SetEnabled(true);
    // The value set before disabling takes effect now. Half a second passes one bite, and the two
    // seconds spent disabled are not caught up, or there would be more events.
    Seconds(0.5f);
    EXPECT_EQ(animator.CurrentState(), "attack");
    EXPECT_EQ(events.Take(), "AAttack");
}

TEST_F(CreatureAnimatorTest, UnknownNamesWarnAndChangeNothing)
{
    LogCapture log;
    animator.SetInteger("b", 2);
    // "a" exists, but as an integer parameter, so using it as a trigger is refused just like an
    // unknown name.
    animator.SetTrigger("a");
    animator.Play("swim");
    EXPECT_EQ(log.Count("no integer parameter 'b'"), 1);
    EXPECT_EQ(log.Count("no trigger 'a'"), 1);
    EXPECT_EQ(log.Count("no state 'swim'"), 1);
    EXPECT_EQ(animator.GetInteger("b"), 0);
    EXPECT_EQ(animator.CurrentState(), "idle");
}

TEST_F(CreatureAnimatorTest, PoseCrossFadesIntoTheNewState)
{
    Seconds(1.0f);
    animator.SetInteger("a", 5);
    // A zero step lets the transition start without moving the cross-fade on, so the pose read
    // next should still be close to idle.
    animator.Update(0.0f);
    CreaturePose::Pose start = animator.Pose();  // still the idle pose
    Seconds(2.0f);
    CreaturePose::Pose lying = animator.Pose();
    // glm::angle gives the whole rotation angle whatever its axis, so this measures how far the
    // body has turned, not only its roll.
    float startRoll = glm::degrees(glm::angle(start[CreaturePose::Body].rotation));
    float lyingRoll = glm::degrees(glm::angle(lying[CreaturePose::Body].rotation));
    EXPECT_LT(startRoll, 5.0f);
    EXPECT_NEAR(lyingRoll, 90.0f, 0.5f);
}

}  // namespace
