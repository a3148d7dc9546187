// The driving controls: pedals that rise and fall, and steering x and throttle y by scheme.
#include "GameFixture.h"

#include "engine/controls/Controls.h"
#include "engine/device/Device.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/vehicle/PedalButton.h"
#include "engine/vehicle/SteeringWheel.h"
#include "engine/vehicle/VehicleSettings.h"
#include "game/input/InputManager.h"
#include "game/saved/GameSaver.h"

namespace {
// Builds an InputManager by hand with four pedals, a wheel and one UI object each for walking and
// driving, then feeds it keys, pointer events and tilt. Run and Frames advance the game between
// feeding and checking, because pedals and wheel move over time. The tests read each control's
// Value, the manager's x and y, and which objects are active. Key state lives in Controls and not
// in the fixture, so it has to be released between tests.
class DrivingControlsTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        input = GameObject::Create("InputManager")->AddComponent<InputManager>();
        // Each entry pairs the address of one of the manager's pedal fields with its key, so one
        // loop makes and wires all four. The key strings are the ones the tests later pass to
        // Hold.
        for (auto [field, key] : std::initializer_list<std::pair<Ref<PedalButton>*, const char*>>{
                 {&input->w, "Up"}, {&input->s, "Down"}, {&input->a, "Left"}, {&input->d, "Right"}}) {
            auto* p = GameObject::Create(std::string("pedal ") + key)->AddComponent<PedalButton>();
            p->key = key;
            *field = p;
        }
        input->steeringWheelController = GameObject::Create("wheel")->AddComponent<SteeringWheel>();
        GameObject* walk = GameObject::Create("walk");
        input->playerUI.emplace_back(walk);
        GameObject* car = GameObject::Create("car");
        input->carUI.emplace_back(car);
    }
    void TearDown() override
    {
        // Keys are static state and outlive the game objects, so one still held here would be
        // pressed in the next test.
        Controls::ReleaseAllKeys();
        GameTest::TearDown();
    }
    // Replaces the whole set of held keys instead of adding to it: Hold({"Up"}) after
    // Hold({"Down"}) leaves only Up pressed, and Hold({}) lets everything go.
    void Hold(const std::vector<std::string>& keys)
    {
        Controls::ReleaseAllKeys();
        for (const std::string& k : keys) Controls::SetKey(k, true);
    }
    InputManager* input = nullptr;
};
}  // namespace

TEST_F(DrivingControlsTest, APedalRisesWhileHeldFallsAfterAndReadsZeroHidden)
{
    PedalButton* gas = input->w.Get();
    Hold({"Up"});
    Run(0.2);  // 3 a second: 0.6
    EXPECT_NEAR(gas->Value(), 0.6f, 0.05f);
    // Another second at 3 a second would pass 3, so reading exactly 1 shows the value is held at
    // its top.
    Run(1);
    EXPECT_FLOAT_EQ(gas->Value(), 1);
    Hold({});
    Run(0.1);  // 5 a second down
    EXPECT_NEAR(gas->Value(), 0.5f, 0.05f);
    Hold({"Up"});
    // From about 0.5 the pedal needs under 0.2 s to be full again, so it is hidden while at 1 with
    // its key still down.
    Run(1);
    gas->gameObject().SetActive(false);
    EXPECT_EQ(gas->Value(), 0);
    gas->gameObject().SetActive(true);
    EXPECT_EQ(gas->Value(), 0) << "it starts from 0 again";
}

// While a panel holds the game the HUD's group hides the driving controls: a pedal held by its key
// or a finger and the wheel turned by one let go and read 0, and neither takes a new press.
TEST_F(DrivingControlsTest, ControlsUnderAHidingGroupTakeNoInputAndReadZero)
{
    GameObject* controls = GameObject::Create("Controls");
    auto* group = controls->AddComponent<CanvasGroup>();
    PedalButton* gas = input->w.Get();
    PedalButton* brake = input->s.Get();
    SteeringWheel* wheel = input->steeringWheelController.Get();
    for (Behaviour* b : std::initializer_list<Behaviour*>{gas, brake, wheel})
        b->gameObject().transform().SetParent(&controls->transform(), false);
    PointerEvent finger;
    finger.pointerId = 1;
    Hold({"Up"});
    // The gas is held by its key and the brake by a finger, so both ways of pressing are covered
    // when the group hides.
    brake->OnPointerDown(finger);
    Run(1);
    ASSERT_FLOAT_EQ(gas->Value(), 1);
    ASSERT_FLOAT_EQ(brake->Value(), 1);

    group->alpha = 0;
    // A single frame is enough: hidden pedals drop straight to 0, where an ordinary release from 1
    // would take 0.2 s.
    Frames(1);
    EXPECT_EQ(gas->Value(), 0);
    EXPECT_EQ(brake->Value(), 0);
    EXPECT_FALSE(gas->AcceptsPointer());
    EXPECT_FALSE(wheel->AcceptsPointer());
    EXPECT_FALSE(gas->Shown()) << "presses go through it";
    Run(0.5);
    EXPECT_EQ(gas->Value(), 0) << "the key held behind the panel does nothing";

    group->alpha = 1;
    // 0.2 s at 3 a second gives about 0.6, well over the 0.3 asked for. Up has been held since
    // before the group was hidden, so no new key press is needed.
    Run(0.2);
    EXPECT_GT(gas->Value(), 0.3f) << "back in play, the held key presses again";
    EXPECT_EQ(brake->Value(), 0) << "the finger was let go";
}

TEST_F(DrivingControlsTest, EachSchemeMakesSteeringAndThrottleFromItsControls)
{
    struct Case {
        const char* what;
        int scheme;
        std::vector<std::string> keys;
        float tiltX;
        float x, y;
    };
    // Buttons give right minus left and up minus down, so Down with Left is -1 on both axes. Tilt
    // is doubled and held to 1 either way: 0.3 gives 0.6, while 0.7 would give 1.4 and reads 1.
    // Keep the wheel case last, since the checks after the loop need its shown wheel and its y of
    // 1.
    const Case cases[] = {
        {"buttons: both steer buttons cancel", 0, {"Left", "Right", "Up"}, 0, 0, 1},
        {"buttons: right only", 0, {"Right"}, 0, 1, 0},
        {"buttons: both pedals cancel", 0, {"Up", "Down"}, 0, 0, 0},
        {"buttons: brake only is reverse", 0, {"Down", "Left"}, 0, -1, -1},
        {"tilt 0.3 steers 0.6", 2, {"Up"}, 0.3f, 0.6f, 1},
        {"tilt 0.5 or more steers fully", 2, {}, 0.7f, 1, 0},
        {"tilt the other way", 2, {}, -0.2f, -0.4f, 0},
        {"wheel untouched", 1, {"Up", "Left"}, 0.5f, 0, 1},  // steer buttons hidden in this scheme
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one manager. The second run below outlasts a full pedal rise (a third of
        // a second) or fall (0.2 s), so nothing of the case before is left in x and y.
        input->carController = c.scheme;
        input->SetCarUI();
        Device::SetAccelerometer({c.tiltX, 0, -1});
        Hold(c.keys);
        Run(1);
        EXPECT_NEAR(input->x, c.x, 1e-4f);
        EXPECT_NEAR(input->y, c.y, 1e-4f);
        EXPECT_EQ(input->steeringWheelController->gameObject().ActiveSelf(), c.scheme == 1);
        EXPECT_EQ(input->a->gameObject().ActiveSelf(), c.scheme == 0);
        EXPECT_EQ(input->d->gameObject().ActiveSelf(), c.scheme == 0);
    }

    // Another scheme leaves the layout and the last numbers alone.
    input->carController = 7;
    // The number is assigned after start-up, so it does not fall back to 0 as a bad stored setting
    // does.
    input->SetCController();
    Hold({});  // the gas let go: y would fall to 0 if it were written
    Run(1);
    EXPECT_NEAR(input->y, 1, 1e-4f);
    EXPECT_TRUE(input->steeringWheelController->gameObject().ActiveSelf()) << "the layout of scheme 1 stays";
}

// A stored scheme outside 0..2 reads as 0, with a warning, so the car can still be steered.
TEST_F(DrivingControlsTest, WalkingAndDrivingShowTheirOwnControlsAndTheSchemeComesFromTheSettings)
{
    // Scheme 2 steers by tilt, so it shows neither wheel nor steer buttons. The last three rows
    // lie on both sides of the valid range and expect the button layout.
    struct Case {
        int stored, scheme;
        bool wheel, buttons, warns;
    } cases[] = {{1, 1, true, false, false}, {0, 0, false, true, false}, {2, 2, false, false, false},
                 {3, 0, false, true, true},  {-1, 0, false, true, true}, {9, 0, false, true, true}};
    for (const Case& c : cases) {
        // The setting has to be in place before the new manager's first frame, after which its
        // scheme is checked.
        GameSaver::CControls = c.stored;
        LogCapture log;
        GameObject* fresh = GameObject::Create("InputManager 2");
        auto* second = fresh->AddComponent<InputManager>();
        // The second manager works on the fixture's own objects, so what it shows or hides is seen
        // through either manager. It gets no gas or brake, as only steering is tried here.
        second->playerUI = input->playerUI;
        second->carUI = input->carUI;
        second->steeringWheelController = input->steeringWheelController;
        second->a = input->a;
        second->d = input->d;
        Frames(1);
        EXPECT_EQ(second->carController, c.scheme) << c.stored;
        EXPECT_EQ(log.Count("CControls"), c.warns ? 1 : 0) << c.stored;
        second->SetCarUI();
        EXPECT_TRUE(second->carUI[0]->ActiveSelf());
        EXPECT_FALSE(second->playerUI[0]->ActiveSelf());
        EXPECT_EQ(second->steeringWheelController->gameObject().ActiveSelf(), c.wheel) << c.stored;
        EXPECT_EQ(second->a->gameObject().ActiveSelf(), c.buttons) << c.stored;
        EXPECT_EQ(second->d->gameObject().ActiveSelf(), c.buttons) << c.stored;
        if (c.buttons) {
            Hold({"Right"});
            Run(1);
            EXPECT_GT(second->x, 0.5f) << c.stored << ": the steer-right button steers";
            Hold({});
        }
        second->SetPlayerUI();
        EXPECT_FALSE(second->carUI[0]->ActiveSelf());
        EXPECT_TRUE(second->playerUI[0]->ActiveSelf());
        Destroy(fresh);
        Frames(1);
    }
}

TEST_F(DrivingControlsTest, TheWheelTurnsWithTheFingerRoundItsMiddleUpToItsStopAndComesBack)
{
    SteeringWheel* wheel = input->steeringWheelController.Get();
    auto* rect = wheel->gameObject().AddComponent<RectTransform>();
    rect->SetScreenRect({100, 100, 200, 200});  // its middle at (200, 200), y down
    // With the stop at 90 degrees a quarter turn is full lock, so each move below changes the
    // value by a whole 1.
    wheel->maxAngle = 90;
    PointerEvent e;
    e.pointerId = 1;
    e.position = {200, 100};  // twelve o'clock
    wheel->OnPointerDown(e);
    e.position = {300, 200};  // three o'clock: a quarter turn clockwise, to the right
    wheel->OnPointerMove(e);
    EXPECT_NEAR(wheel->Value(), 1, 1e-4f);
    e.position = {200, 300};  // on to six: held at its stop
    wheel->OnPointerMove(e);
    EXPECT_NEAR(wheel->Value(), 1, 1e-4f);
    // The wheel follows the change in the finger's angle, not its place. The move to six o'clock
    // was cut off at 90, so a quarter back gives 90 - 90 = 0 although the finger is at three
    // o'clock again.
    e.position = {300, 200};  // back a quarter
    wheel->OnPointerMove(e);
    EXPECT_NEAR(wheel->Value(), 0, 1e-4f);
    e.position = {200, 100};  // and a quarter to the left
    wheel->OnPointerMove(e);
    EXPECT_NEAR(wheel->Value(), -1, 1e-4f);
    Run(0.1);
    EXPECT_NEAR(wheel->Value(), -1, 1e-4f) << "held, it stays";
    wheel->OnPointerUp(e, true);
    // From -90 degrees, 0.1 s at 400 a second brings it to -50, and -50 / 90 is about -0.55.
    Run(0.1);  // 400 degrees a second back
    EXPECT_NEAR(wheel->Value(), -0.55f, 0.05f);
    Run(1);
    EXPECT_EQ(wheel->Value(), 0);
    // The finger is still at twelve o'clock from the last move, so this press and the quarter turn
    // after it put the wheel off centre before it is hidden. No frame runs before the check.
    wheel->OnPointerDown(e);
    e.position = {300, 200};
    wheel->OnPointerMove(e);
    wheel->gameObject().SetActive(false);
    EXPECT_EQ(wheel->Value(), 0) << "hidden";
}
