/*
 * Plays motions frame by frame and compares what the objects show with values worked out by hand.
 * The tests start tweens, step the engine with RunTo, then read transforms, alpha values and
 * counters filled by callbacks. Checkpoints within a test must rise, because time here can only
 * move forward. Lowering Time::timeScale nearly stops the game clock, while tweens told to ignore
 * it keep following real time, so the two clocks can be told apart.
 */
#include "EngineFixture.h"

#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

class TweenTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Tweens::Install();
    }
    // Runs to an absolute time since the test began, in frames of 0.02 s of real time.
    void RunTo(double t)
    {
        // The 0.01 is half a frame. Summed steps of 0.02 drift slightly, and without this slack
        // RunTo(0.5) could play a 26th frame when now stands a hair below 0.5. A time that is not
        // a multiple of 0.02 ends on a neighbouring frame, at most about 0.01 s away.
        while (now + 0.01 < t) {
            Engine::Frame(0.02);
            now += 0.02;
        }
    }
    // Real seconds played so far, untouched by timeScale. SetUp does not reset it, so a test that
    // calls SetUp again must zero it itself.
    double now = 0;
};

// The loop modes against the motions the game asks of them, at full speed and while paused.
struct LoopCase {
    std::string name;
    // True when the motion ignores timeScale, so its samples must hold at both speeds.
    bool realTime;
    // Starts the motion on go; returns the quantity to watch.
    std::function<void(GameObject&, int& completions)> start;
    // Must also work once the object is inactive, since the fade case is sampled after it
    // deactivates itself.
    std::function<float(GameObject&)> read;
    float rest;                                     // the value before anything moves
    std::vector<std::pair<double, float>> samples;  // at time t (s of the clock it follows), value
    int completions;                                // by the last sample
    bool activeAtEnd;
};

TEST_F(TweenTest, LoopModesMakeTheMotionsTheGameDescribes)
{
    auto scaleX = [](GameObject& go) { return go.transform().LocalScale().x; };
    // The callbacks capture reference parameters by reference, which binds them to the object and
    // counter in the loop below and not to the parameters. They therefore stay valid after start
    // returns.
    std::vector<LoopCase> cases = {
        {"grow and shrink back once",
         false,
         [](GameObject& go, int& n) {
             // One ping-pong loop is the way out and the way back, so 0.3 s each way completes at
             // 0.6 s, and only once. The sample at 1.0 s shows that the scale then stays at rest.
             Tweens::ScaleLocal(go.transform(), Vec3(1.05f), 0.3f).SetLoops(1, LoopType::PingPong).OnComplete([&n] {
                 ++n;
             });
         },
         scaleX,
         1,
         {{0.15, 1.025f}, {0.3, 1.05f}, {0.45, 1.025f}, {0.6, 1.0f}, {1.0, 1.0f}},
         1,
         true},
        {"endless ping-pong pulse",
         false,
         [](GameObject& go, int& n) {
             // A full cycle lasts 1.5 s. At 1.875 s the second cycle is 0.375 s in, halfway to
             // 0.85, which gives 0.925.
             Tweens::ScaleLocal(go.transform(), Vec3(0.85f), 0.75f).SetLoops(-1, LoopType::PingPong).OnComplete([&n] {
                 ++n;
             });
         },
         scaleX,
         1,
         {{0.75, 0.85f}, {1.5, 1.0f}, {1.875, 0.925f}, {2.25, 0.85f}, {7.5, 1.0f}},
         0,
         true},
        {"endless repeat with loop count 0",
         false,
         [](GameObject& go, int& n) {
             // Axis 1 is y, moved to 1 in one second. Each repeat jumps back to the start, so 1.26
             // s reads 0.26. The samples keep away from whole seconds, where one frame more or
             // less would read 0 in place of 1.
             Tweens::MoveLocalAxis(go.transform(), 1, 1, 1).SetLoops(0).OnComplete([&n] { ++n; });
         },
         [](GameObject& go) { return go.transform().LocalPosition().y; },
         0,
         {{0.5, 0.5f}, {0.98, 0.98f}, {1.26, 0.26f}, {3.5, 0.5f}},
         0,
         true},
        {"fade on real time, then deactivate",
         true,
         [](GameObject& go, int& n) {
             // At 0.12 s the fade is 0.12 / 0.25 = 0.48 of the way through, the figure given to
             // Evaluate below. The sample at 0.26 s is the first whole frame past the end.
             Tweens::Alpha(*go.GetComponent<CanvasGroup>(), 0, 0.25f)
                 .SetEase(Ease::InSine)
                 .SetIgnoreTimeScale()
                 .OnComplete([&go, &n] {
                     ++n;
                     go.SetActive(false);
                 });
         },
         [](GameObject& go) { return go.GetComponent<CanvasGroup>()->alpha; },
         1,
         {{0.12, 1 - Evaluate(Ease::InSine, 0.48f)}, {0.26, 0}, {0.5, 0}},
         1,
         false},
    };
    // At 0.0001 even 7.5 s of real time is only 0.00075 s of game time, too little to move a value
    // beyond the tolerance below.
    for (float timeScale : {1.0f, 0.0001f})
        for (auto& c : cases) {
            SCOPED_TRACE(c.name + " at time scale " + std::to_string(timeScale));
            // Every case gets a fresh engine, so endless tweens from the case before cannot be
            // counted or stepped here. The fixture's own final TearDown then pairs with the last
            // SetUp.
            TearDown();
            SetUp();
            now = 0;
            Time::timeScale = timeScale;
            GameObject* go = GameObject::Create("moving");
            go->AddComponent<CanvasGroup>();
            int completions = 0;
            c.start(*go, completions);
            // A motion on the game clock is expected to stay at rest, uncompleted and active when
            // the scale is tiny.
            bool follows = c.realTime || timeScale == 1.0f;
            for (auto [t, v] : c.samples) {
                RunTo(t);
                // The tolerance must absorb the half frame RunTo may be off: the first case moves
                // 0.05 in 0.3 s, so 0.01 s is worth about 0.0017.
                EXPECT_NEAR(c.read(*go), follows ? v : c.rest, 2e-3) << "at " << t << " s";
            }
            EXPECT_EQ(completions, follows ? c.completions : 0);
            EXPECT_EQ(go->ActiveSelf(), follows ? c.activeAtEnd : true);
        }
}

TEST_F(TweenTest, FullTurnsKeepTurningAboutTheChosenFrame)
{
    // A tilted carousel at half a turn per second about its own up axis, and a bobbing spinner.
    GameObject* carousel = GameObject::Create("carousel");
    Quat tilt = QuatEuler(30, 0, 0);
    carousel->transform().SetLocalRotation(tilt);
    // One turn in 2 s means 90 degrees at 0.5 s. The local spin is applied on the right of the
    // tilt, so the expected value is tilt * turn.
    Tweens::RotateBy(carousel->transform(), Vec3(0, 1, 0), 360, 2).SetLoops(0);

    GameObject* spinner = GameObject::Create("spinner");
    spinner->transform().SetPosition(Vec3(0, 10, 0));
    spinner->transform().SetRotation(tilt);
    Tweens::MoveAxis(spinner->transform(), 1, 11, 1).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::PingPong);
    // In world space the turn comes on the left, turn * tilt. Swapping the order would describe a
    // different motion, because the tilt and the turn do not commute.
    Tweens::RotateBy(spinner->transform(), Vec3(0, 1, 0), 360, 2, Space::World).SetLoops(0);

    // A quaternion and its negative are the same rotation, hence the absolute value. The limit
    // allows about 1.6 degrees, less than the 3.6 degrees turned in one frame.
    auto near = [](Quat a, Quat b) { return std::abs(glm::dot(a, b)) > 0.9999f; };
    RunTo(0.1);
    // InOutSine gives about 10.02 here, where a linear move would already be at 10.1.
    EXPECT_LT(spinner->transform().Position().y, 10.05f);  // slow off the bottom
    RunTo(0.5);
    EXPECT_TRUE(near(carousel->transform().LocalRotation(), tilt * glm::angleAxis(glm::radians(90.0f), Vec3(0, 1, 0))));
    EXPECT_NEAR(spinner->transform().Position().y, 10.5f, 1e-3);
    EXPECT_TRUE(near(spinner->transform().Rotation(), glm::angleAxis(glm::radians(90.0f), Vec3(0, 1, 0)) * tilt));
    RunTo(1.0);
    EXPECT_NEAR(spinner->transform().Position().y, 11, 1e-3);
    RunTo(2.0);
    EXPECT_NEAR(spinner->transform().Position().y, 10, 1e-3);
    EXPECT_TRUE(near(carousel->transform().LocalRotation(), tilt));
    // A quarter of the second turn must look like a quarter of the first, which shows that the
    // spin goes on after 360 degrees.
    RunTo(2.5);
    EXPECT_TRUE(near(carousel->transform().LocalRotation(), tilt * glm::angleAxis(glm::radians(90.0f), Vec3(0, 1, 0))));
    EXPECT_EQ(Tweens::CountOf(carousel), 1);
    EXPECT_EQ(Tweens::CountOf(spinner), 2);
}

TEST_F(TweenTest, ValueStepsDelaysAndDelayedCallsFollowTheirClock)
{
    Time::timeScale = 0.0001f;
    std::vector<float> fov;
    // The first frame covers 0.02 of 0.1 s, a fifth of the way, so the first value is 60 - 3 = 57.
    Tweens::Value(60, 45, 0.1f, [&](float v) { fov.push_back(v); }).SetIgnoreTimeScale();
    bool gameCall = false, realCall = false;
    Tweens::DelayedCall(0.25f, [&] { gameCall = true; });
    Tweens::DelayedCall(0.25f, [&] { realCall = true; }).SetIgnoreTimeScale();
    GameObject* go = GameObject::Create("late");
    Tweens::MoveLocal(go->transform(), Vec3(1, 0, 0), 0.1f).SetDelay(0.2f).SetIgnoreTimeScale();
    RunTo(0.2);
    ASSERT_GE(fov.size(), 5u);  // one step a frame, paused or not
    EXPECT_NEAR(fov[0], 57, 1e-3);
    // Sorted when read backwards means the values never rise on the way down from 60.
    EXPECT_TRUE(std::is_sorted(fov.rbegin(), fov.rend()));
    EXPECT_FLOAT_EQ(fov.back(), 45);
    EXPECT_FLOAT_EQ(go->transform().LocalPosition().x, 0);  // still waiting out its delay
    RunTo(0.26);
    EXPECT_TRUE(realCall);
    EXPECT_FALSE(gameCall);
    // The delay ends at 0.2 s, leaving 0.06 s of a 0.1 s move.
    EXPECT_NEAR(go->transform().LocalPosition().x, 0.6f, 1e-3);
    Time::timeScale = 1;
    // The slow phase added almost nothing to the game clock, so the call needs its 0.25 s from
    // here; 0.26 s are played.
    RunTo(0.52);
    EXPECT_TRUE(gameCall);
}

TEST_F(TweenTest, CancellingAndDestroyingTargetsEndTheirTweensOnly)
{
    GameObject* button = GameObject::Create("button");
    GameObject* other = GameObject::Create("other");
    int completions = 0;
    Tweens::ScaleLocal(button->transform(), Vec3(0.85f), 0.75f).SetLoops(-1, LoopType::PingPong);
    Tweens::MoveLocal(button->transform(), Vec3(1), 1).OnComplete([&] { ++completions; });
    TweenId otherId = Tweens::MoveLocal(other->transform(), Vec3(2), 1).OnComplete([&] { ++completions; }).Id();
    RunTo(0.3);
    EXPECT_EQ(Tweens::Cancel(button), 2);
    // If the pulse were still running, it would overwrite this scale on the next frame.
    button->transform().SetLocalScale(Vec3(1));
    RunTo(0.6);
    EXPECT_EQ(button->transform().LocalScale(), Vec3(1));
    EXPECT_EQ(Tweens::CountOf(button), 0);
    EXPECT_TRUE(Tweens::IsRunning(otherId));

    Engine::Destroy(other);
    // The destroyed object's move would have ended at 1.0 s, so going past that proves its
    // callback is dropped too.
    RunTo(1.2);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(Tweens::IsRunning(otherId));
    EXPECT_EQ(Tweens::Count(), 0);

    // Completing on cancel jumps to the end and runs the callback once.
    Tweens::MoveLocal(button->transform(), Vec3(3, 0, 0), 1).OnComplete([&] { ++completions; });
    Tweens::Cancel(button, true);
    EXPECT_FLOAT_EQ(button->transform().LocalPosition().x, 3);
    // Runs beyond 2.2 s, where the move would have ended by itself, to catch a second callback.
    RunTo(2.5);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, CallbacksMayStartAndCancelTweensMidStep)
{
    GameObject* panel = GameObject::Create("panel");
    auto* group = panel->AddComponent<CanvasGroup>();
    // A hide whose completion would deactivate, cancelled by a show started from another callback.
    Tweens::Alpha(*group, 0, 0.25f).OnComplete([panel] { panel->SetActive(false); });
    // This runs while tweens are being stepped, and it both removes one and adds one. Cancel names
    // the object although the fade was started on its CanvasGroup, so the fade has to count as the
    // panel's. The hide would have ended at 0.25 s; the show ends near 0.35 s.
    Tweens::DelayedCall(0.1f, [panel, group] {
        Tweens::Cancel(panel);
        group->alpha = 0;
        Tweens::Alpha(*group, 1, 0.25f);
    });
    RunTo(0.5);
    EXPECT_TRUE(panel->ActiveSelf());
    EXPECT_FLOAT_EQ(group->alpha, 1);
}
