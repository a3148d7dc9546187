// Getting into the car and out again: the player parked inside, the controls, camera, dashboard,
// engine, HUD buttons and creature spawner switched both ways, and the door and hint triggers.
#include "engine/vehicle/VehicleFixture.h"
#include "game/hud/HudFixture.h"

#include "engine/controls/Controls.h"
#include "engine/data/SceneManager.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/CameraComponent.h"
#include "engine/vehicle/CarController.h"
#include "engine/vehicle/ChaseCamera.h"
#include "engine/vehicle/Dashboard.h"
#include "engine/vehicle/VehicleSettings.h"
#include "game/vehicle/CarDoorScript.h"
#include "game/vehicle/CarLabelTrigger.h"
#include "game/vehicle/EnterExitCar.h"
#include "game/vehicle/EnterExitPlayer.h"
#include "game/world/CreatureSpawns.h"

namespace {
// Takes the creature spawner's place and counts the calls, so a test can tell how many times
// getting in stopped the spawning and getting out started it again.
class CountingSpawner : public CreatureSpawns {
public:
    int stops = 0, starts = 0;
    void StopSpawn() override { ++stops; }
    void StartSpawn() override { ++starts; }

protected:
    // Registers under the base type, so code that asks WorldContext for CreatureSpawns gets this
    // counter.
    void OnCreate() override { WorldContext::Set<CreatureSpawns>(this); }
};

// Moves its character by hand each physics step, as the first-person controller does.
class Mover : public Behaviour {
public:
    // A world position that is held, not a one-time order: it is applied again on each physics
    // step. MakePlayer sets it to the starting point, as the default would send the player to the
    // origin.
    Vec3 to{0};

protected:
    void FixedUpdate() override
    {
        // Move takes a displacement, hence the difference; the whole way is tried in a single
        // step, and what is left of it is tried again on the next.
        if (auto* cc = GetComponent<CharacterController>()) cc->Move(to - transform().Position());
    }
};

class EnterExitTest : public HudTest {
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        MF_REGISTER(CountingSpawner);
        MF_REGISTER(Mover);
        walk = GameObject::Create("WalkControls");
        drive = GameObject::Create("DriveControls");
        drive->SetActive(false);
        // Two bare objects stand for the on-screen controls of walking and driving; their active
        // flags show which set the input has switched on.
        input->playerUI.emplace_back(walk);
        input->carUI.emplace_back(drive);
        buttons["btnCarIn"]->gameObject().SetActive(false);  // as the world scene has them
        buttons["btnCarOut"]->gameObject().SetActive(false);

        GameObject* ground = GameObject::Create("Ground");
        // The box is 1 high and centred at -0.5, so its top lies at y = 0, where the cars and
        // players are placed.
        ground->transform().SetPosition(Vec3(0, -0.5f, 0));
        ground->AddComponent<BoxCollider>()->size = Vec3(200, 1, 200);

        // Neither the chase rig nor the dashboard is handed to the car; the first test checks that
        // the car finds both by itself.
        chase = MakeChaseRig();

        GameObject* board = GameObject::Create("Dashboard");
        dashboard = board->AddComponent<Dashboard>();
        dashboard->speedLabel = GameObject::Create("Speed")->AddComponent<Label>();

        spawner = GameObject::Create("Spawner")->AddComponent<CountingSpawner>();
    }

    // A car as the template makes it: body, door and hint triggers, a get-out point unless none.
    GameObject* MakeCar(Vec3 at, Quat turn, bool withGetOut = true, bool withEnterExit = true)
    {
        car = GameObject::Create("Car");
        car->transform().SetPositionAndRotation(at, turn);
        auto* body = car->AddComponent<BoxCollider>();
        // The body reaches from 0.15 to 1.65 above the car's origin, which keeps it clear of the
        // ground when the car stands level.
        body->center = Vec3(0, 0.9f, 0);
        body->size = Vec3(1.9f, 1.5f, 4.2f);
        controller = car->AddComponent<CarController>();
        // Parented without keeping the world position and then placed locally, so each part
        // follows the car's position and turn.
        auto child = [&](const char* name, Vec3 local) {
            GameObject* go = GameObject::Create(name);
            go->transform().SetParent(&car->transform(), false);
            go->transform().SetLocalPosition(local);
            return go;
        };
        // Centred at -1.75 and 1.6 wide, the door's box runs from -2.55 to -0.95, where the body's
        // left side begins (half of 1.9). The get-out point at (-1.6, 0, 0.3) lies inside it.
        GameObject* door = child("DoorTrigger", Vec3(-1.75f, 0, 0.3f));
        auto* doorBox = door->AddComponent<BoxCollider>();
        doorBox->isTrigger = true;
        doorBox->center = Vec3(0, 0.9f, 0);
        doorBox->size = Vec3(1.6f, 1.8f, 1.4f);
        door->AddComponent<CarDoorScript>();
        GameObject* hint = child("LabelTrigger", Vec3(0));
        // Centred on the car and 7 in radius, the hint's sphere encloses the door's box, so a
        // player at the door is within both triggers.
        auto* sphere = hint->AddComponent<SphereCollider>();
        sphere->isTrigger = true;
        sphere->radius = 7;
        hint->AddComponent<CarLabelTrigger>();
        // Without this component the car still has its controller and triggers, and enterExit is
        // left as it was. With it but without a get-out point, getOutPosition stays unset here.
        if (withEnterExit) {
            enterExit = car->AddComponent<EnterExitCar>();
            if (withGetOut) enterExit->getOutPosition = child("GetOutPosition", Vec3(-1.6f, 0, 0.3f));
        }
        return car;
    }

    // The caller stores the result and adds EnterExitPlayer where it is wanted. The object's name
    // is the same whatever the tag, so the tag alone tells a stranger from the player.
    GameObject* MakePlayer(Vec3 at, const char* tag = "Player")
    {
        GameObject* p = GameObject::Create("Player");
        p->tag = tag;
        p->transform().SetPosition(at);
        auto* cc = p->AddComponent<CharacterController>();
        // Half of the height of 1.8, so the capsule's foot is at the object's origin and a player
        // placed at y = 0 stands on the ground.
        cc->center = Vec3(0, 0.9f, 0);
        cc->radius = 0.35f;
        cc->height = 1.8f;
        p->AddComponent<Mover>()->to = at;
        GameObject* head = GameObject::Create("Main Camera");
        head->transform().SetParent(&p->transform(), false);
        head->transform().SetLocalPosition(Vec3(0, 1.6f, 0));
        return p;
    }

    // The usual world: the car at (10, 0, 20) facing +X, the player by its door.
    void MakeWorld(Quat turn = QuatEuler(0, 90, 0), bool withGetOut = true)
    {
        MakeCar(Vec3(10, 0, 20), turn, withGetOut);
        // With the default turn the car's left side faces +Z and the door's box ends at z = 22.55.
        // The player's capsule, 0.35 in radius, reaches to 22.65, so it starts just short of the
        // trigger.
        player = MakePlayer(Vec3(10, 0, 23));
        player->AddComponent<EnterExitPlayer>();
        Frames(2);  // first frames: buttons wired, chase camera off, dashboard hidden at the frame's end
    }

    // Parked means three things together: switched off, a child of the car, and at the car's own
    // origin, within a small rounding error.
    bool In() const
    {
        return !player->ActiveSelf() && player->transform().Parent() == &car->transform() &&
               glm::length(player->transform().LocalPosition()) < 1e-5f;
    }

    GameObject* walk = nullptr;
    GameObject* drive = nullptr;
    // MakeCar sets car, controller and enterExit, so they refer to the car made last.
    GameObject* car = nullptr;
    GameObject* player = nullptr;
    ChaseCamera* chase = nullptr;
    Dashboard* dashboard = nullptr;
    CarController* controller = nullptr;
    EnterExitCar* enterExit = nullptr;
    CountingSpawner* spawner = nullptr;
};
}  // namespace

TEST_F(EnterExitTest, WhileWalkingTheChaseCameraAndDashboardAreOff)
{
    MakeWorld();
    EXPECT_FALSE(chase->gameObject().ActiveSelf());
    EXPECT_FALSE(dashboard->gameObject().ActiveSelf());
    EXPECT_FALSE(controller->canControl);
    // MakeCar sets none of these references, so the checks show that the components fill them in
    // by themselves during the first frames.
    EXPECT_EQ(enterExit->carController.Get(), controller);
    EXPECT_EQ(enterExit->carCamera.Get(), &chase->gameObject());
    EXPECT_EQ(enterExit->dashboard.Get(), &dashboard->gameObject());
    EXPECT_EQ(player->GetComponent<EnterExitPlayer>()->rootOfPlayer.Get(), player);
}

TEST_F(EnterExitTest, GettingInSwitchesEverythingToDriving)
{
    MakeWorld();
    // Mode() is expected to be 0 below, so getting in has to reset the view and not merely show
    // the camera.
    chase->cameraSwitchCount = 2;  // left in the high view by an earlier drive
    // It starts hidden, so it is shown first; otherwise the check that getting in hides it would
    // prove nothing.
    buttons["btnCarIn"]->gameObject().SetActive(true);
    buttons["btnCarIn"]->Click();

    EXPECT_TRUE(In());
    EXPECT_FALSE(walk->ActiveSelf());
    EXPECT_TRUE(drive->ActiveSelf());
    EXPECT_TRUE(chase->gameObject().ActiveSelf());
    EXPECT_TRUE(chase->cameraObject->ActiveSelf());
    EXPECT_EQ(chase->Mode(), 0);
    EXPECT_EQ(chase->PlayerCar(), car);
    EXPECT_TRUE(controller->canControl);
    EXPECT_TRUE(controller->engineRunning);
    EXPECT_TRUE(dashboard->gameObject().ActiveSelf());
    EXPECT_EQ(dashboard->Vehicle(), controller);
    EXPECT_FALSE(buttons["btnCarIn"]->gameObject().ActiveSelf());
    EXPECT_TRUE(buttons["btnCarOut"]->gameObject().ActiveSelf());
    EXPECT_EQ(spawner->stops, 1);
    EXPECT_TRUE(enterExit->isPlayerIn);
    EXPECT_FALSE(enterExit->getOutPosition->ActiveSelf());

    // The chase camera looks at this car from behind (the car faces +X) and above.
    Frames(30);
    const Vec3 view = chase->cameraObject->transform().Position();
    // The car stands at x = 10 facing +X, so behind it means a smaller x, here by more than 3. The
    // dot product above 0.8 keeps the camera's direction within about 37 degrees of the car's.
    EXPECT_LT(view.x, 10 - 3);
    EXPECT_GT(view.y, 1.5f);
    EXPECT_GT(glm::dot(chase->cameraObject->transform().Forward(), Vec3(1, 0, 0)), 0.8f);
    // Mover would carry the player back to its target on the next physics step; it does not,
    // because the parked player is inactive.
    EXPECT_TRUE(In()) << "still parked inside a second later";
}

TEST_F(EnterExitTest, GettingOutPutsThePlayerBackOnFootAndTheEngineFollowsTheSettings)
{
    MakeWorld();
    // The second round starts from the state the first one left, so it also shows that the car can
    // be used again. That is why the spawner's counts are 2 at the end.
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "engines kept alive" : "engines stop");
        VehicleSettings::keepEnginesAlive = keep;
        controller->engineRunning = false;
        buttons["btnCarIn"]->Click();
        // Long enough for the wait after getting in to end, so this is getting out of a settled
        // car; getting out before that has its own test.
        Run(2);
        buttons["btnCarOut"]->Click();

        EXPECT_TRUE(player->ActiveSelf());
        EXPECT_EQ(player->transform().Parent(), nullptr);
        // The point is worked out from where the car is now, so the check does not depend on the
        // car having stayed exactly in place.
        EXPECT_NEAR(
            glm::distance(player->transform().Position(), car->transform().TransformPoint(Vec3(-1.6f, 0, 0.3f))), 0,
            1e-4f);
        EXPECT_FALSE(controller->canControl);
        EXPECT_EQ(controller->engineRunning, keep);
        EXPECT_FALSE(chase->gameObject().ActiveSelf());
        EXPECT_FALSE(dashboard->gameObject().ActiveSelf());
        EXPECT_TRUE(walk->ActiveSelf());
        EXPECT_FALSE(drive->ActiveSelf());
        EXPECT_TRUE(buttons["btnCarIn"]->gameObject().ActiveSelf());
        EXPECT_FALSE(buttons["btnCarOut"]->gameObject().ActiveSelf());
        EXPECT_TRUE(enterExit->getOutPosition->ActiveSelf());
        EXPECT_FALSE(enterExit->isPlayerIn);
        EXPECT_FALSE(enterExit->opened);
    }
    EXPECT_EQ(spawner->stops, 2);
    EXPECT_EQ(spawner->starts, 2);
}

TEST_F(EnterExitTest, OutOfATiltedCarThePlayerStandsUprightFacingTheCarsHeading)
{
    struct Case {
        const char* what;
        bool withGetOut;
        Vec3 local;  // where the player ends up, in the car's frame before the tilt is taken out
    };
    const Case cases[] = {
        {"the template's point", true, Vec3(-1.6f, 0, 0.3f)},
        {"no point: one made 1.5 to the left", false, Vec3(-1.5f, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a world of its own: the engine is shut down and SetUp builds the
        // fixture's objects anew, replacing pointers that would otherwise refer to the previous
        // case.
        Engine::Shutdown();
        SetUp();
        const Quat tilted = QuatEuler(12, 70, 25);
        MakeWorld(tilted, c.withGetOut);
        if (!c.withGetOut) {
            // No point was given, so one must have been made by the car during MakeWorld's frames,
            // before anyone gets in.
            ASSERT_TRUE(enterExit->getOutPosition);
            EXPECT_EQ(enterExit->getOutPosition->name, "Get Out Position");
            EXPECT_EQ(enterExit->getOutPosition->transform().Parent(), &car->transform());
        }
        buttons["btnCarIn"]->Click();
        buttons["btnCarOut"]->Click();
        const Transform& t = player->transform();
        // The position follows the car's full tilt, while the player's rotation keeps only the
        // heading: up is straight up although the car leans.
        EXPECT_NEAR(glm::distance(t.Position(), car->transform().TransformPoint(c.local)), 0, 1e-4f);
        EXPECT_NEAR(glm::dot(t.Up(), Vec3(0, 1, 0)), 1, 1e-4f);
        // DeltaAngle compares around the circle, so headings such as 359.995 and 0 count as equal
        // within the tolerance.
        EXPECT_NEAR(DeltaAngle(t.Heading(), car->transform().Heading()), 0, 0.01f);
    }
}

TEST_F(EnterExitTest, OutRightAfterInThenInAgainAtOnce)
{
    MakeWorld();
    buttons["btnCarIn"]->Click();
    // Set by getting in and held for waitTime. Getting out must clear it at once, or the second
    // click on the get-in button would find the car still busy.
    EXPECT_TRUE(enterExit->temp);
    buttons["btnCarOut"]->Click();  // before waitTime has passed
    EXPECT_TRUE(player->ActiveSelf());
    EXPECT_FALSE(enterExit->temp);
    buttons["btnCarIn"]->Click();
    EXPECT_TRUE(In());
    EXPECT_TRUE(controller->canControl);
    // In, out and in again: two stops and one start, so the spawner is left stopped while the
    // player drives.
    EXPECT_EQ(spawner->stops, 2);
    EXPECT_EQ(spawner->starts, 1);
    Run(1.1);
    EXPECT_FALSE(enterExit->temp) << "released waitTime later";
    EXPECT_TRUE(enterExit->opened);
}

TEST_F(EnterExitTest, ASecondActWhileInIsRefusedButKeepsTheNewPlayer)
{
    MakeWorld();
    buttons["btnCarIn"]->Click();
    GameObject* other = MakePlayer(Vec3(30, 0, 30));
    // Starts the car's routine directly, without the HUD button, so what is tested is the car's
    // own refusal.
    enterExit->StartRoutine(enterExit->Act(other));
    // The reference is replaced although the act is refused, so after this it no longer names the
    // player who is parked in the car.
    EXPECT_EQ(enterExit->player.Get(), other);
    EXPECT_TRUE(other->ActiveSelf());
    EXPECT_EQ(other->transform().Parent(), nullptr);
    EXPECT_FALSE(player->ActiveSelf()) << "the first player stays parked";

    LogCapture log;
    // The empty reference reaches Act as no player. The capture was begun just before, so it holds
    // what this one call logs.
    car->SendMessage("Act", Ref<GameObject>(), SendMode::DontRequireReceiver);  // no one handed over
    EXPECT_EQ(enterExit->player.Get(), nullptr);
    EXPECT_FALSE(log.Contains("Act without a player")) << "refused by opened before the player is looked at";
}

TEST_F(EnterExitTest, GettingInWithNoCarOnlyLogsAnError)
{
    // MakeCar is not called, so there is no car in the scene for the button to act on.
    player = MakePlayer(Vec3(0));
    player->AddComponent<EnterExitPlayer>();
    Frames(2);
    buttons["btnCarIn"]->gameObject().SetActive(true);
    LogCapture log;
    buttons["btnCarIn"]->Click();
    EXPECT_TRUE(log.Contains("no car to get into"));
    EXPECT_TRUE(player->ActiveSelf());
    // The buttons and the spawner stay as they were: with no car to be found, the click ends
    // before the HUD is switched.
    EXPECT_TRUE(buttons["btnCarIn"]->gameObject().ActiveSelf());
    EXPECT_FALSE(buttons["btnCarOut"]->gameObject().ActiveSelf());
    EXPECT_EQ(spawner->stops, 0);
}

TEST_F(EnterExitTest, ACarWithoutItsHalfIgnoresActWhileTheHudStillSwitches)
{
    // The last argument leaves out EnterExitCar. Unlike in the test above there is a car to find,
    // so the HUD switches and the spawner stops, but nothing on the car takes the message and the
    // player stays on foot.
    MakeCar(Vec3(10, 0, 20), QuatIdentity(), true, false);
    player = MakePlayer(Vec3(10, 0, 23));
    player->AddComponent<EnterExitPlayer>();
    Frames(2);
    LogCapture log;
    buttons["btnCarIn"]->Click();
    EXPECT_TRUE(player->ActiveSelf());
    EXPECT_FALSE(controller->canControl);
    EXPECT_TRUE(buttons["btnCarOut"]->gameObject().ActiveSelf());
    EXPECT_EQ(spawner->stops, 1);
    // A car without a receiver for the message is an accepted case and must not be logged as an
    // error.
    EXPECT_FALSE(log.Contains("no receiver"));
}

TEST_F(EnterExitTest, TheDoorShowsTheGetInButtonToThePlayerOnly)
{
    // Without a turn the car's frame differs from the world's by position alone, which puts the
    // door at (8.25, 0, 20.3).
    MakeCar(Vec3(10, 0, 20), QuatIdentity());
    GameObject* stranger = MakePlayer(Vec3(0, 0, 0), "Untagged");
    // Neither character gets an EnterExitPlayer, so the triggers have just the tag to go by.
    player = MakePlayer(Vec3(0, 0, 5));
    Frames(2);
    const Vec3 door = car->transform().TransformPoint(Vec3(-1.75f, 0, 0.3f));
    GameObject* gin = &buttons["btnCarIn"]->gameObject();
    gin->SetActive(false);

    stranger->GetComponent<Mover>()->to = door;
    Run(0.5);
    EXPECT_FALSE(gin->ActiveSelf()) << "only the \"Player\" tag counts";
    // Sent away again before the player comes, so that what the button does next is the player's
    // doing alone.
    stranger->GetComponent<Mover>()->to = Vec3(0);
    Run(0.5);

    player->GetComponent<Mover>()->to = door;
    Run(0.5);
    EXPECT_TRUE(gin->ActiveSelf());
    EXPECT_TRUE(gui->carLabel->ActiveSelf()) << "passing the hint trigger on the way";
    // This is (4.25, 0, 20.3): outside the door's box, which ends at x = 7.45, but about 5.8 from
    // the car's centre and so still within the hint's radius of 7. The button must follow the
    // door, not the hint.
    player->GetComponent<Mover>()->to = door + Vec3(-4, 0, 0);  // out of the door, still by the car
    Run(0.5);
    EXPECT_FALSE(gin->ActiveSelf());
}

namespace {
// Loads the game's own assets instead of building the car, player and HUD by hand as the fixture
// above does.
class WorldFullCar : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        UseGameAssets();
    }
};
}  // namespace

// The world as it ships: the player walks to the car's door, gets in through the HUD's button and
// out again, and the dashboard and chase camera show only in between.
TEST_F(WorldFullCar, ThePlayerGetsInAtTheDoorAndOutAgain)
{
    ASSERT_TRUE(SceneManager::LoadScene("WorldFull"));
    Frames(3);
    auto* player = FindObjectOfType<EnterExitPlayer>();
    auto* car = FindObjectOfType<EnterExitCar>();
    ASSERT_TRUE(player);
    ASSERT_TRUE(car);
    // What is tried here is getting in and out, not driving: a car template without a controller
    // of its own is given a bare one.
    if (!car->carController) car->carController = car->gameObject().AddComponent<CarController>();
    ASSERT_TRUE(car->dashboard && car->carCamera) << "the world's dashboard and chase camera were found";
    EXPECT_FALSE(car->dashboard->ActiveSelf());
    EXPECT_FALSE(car->carCamera->ActiveSelf());
    GuiManager* hud = WorldContext::Get<GuiManager>();
    ASSERT_TRUE(hud);
    EXPECT_FALSE(hud->btnCarIn->gameObject().ActiveSelf());

    // Into the door trigger, as the first-person controller would put the player there.
    GameObject& walker = player->gameObject();
    // The same offset as in MakeCar; the car template's door trigger has to cover this point for
    // the button to appear.
    const Vec3 door = car->transform().TransformPoint(Vec3(-1.75f, 0, 0.3f));
    // One displacement from the present position to the door, ending 0.1 higher than the door's
    // point.
    walker.GetComponent<CharacterController>()->Move(door + Vec3(0, 0.1f, 0) - walker.transform().Position());
    Frames(3);
    ASSERT_TRUE(hud->btnCarIn->gameObject().ActiveSelf());
    // Looking down at the door, through the look pad, when getting in.
    Transform* eyes = walker.transform().Find("Main Camera");
    ASSERT_TRUE(eyes);
    // Held for ten frames and then cleared, so the view is no longer being turned when it is
    // measured.
    Controls::SetAxisOverride("MouseY", -20);
    Frames(10);
    Controls::ClearAxisOverrides();
    Frames(2);
    // A forward y below -0.2 means looking more than about 11 degrees down. Without this the later
    // check for a level view could pass though nothing had reset it.
    ASSERT_LT((eyes->Rotation() * Vec3(0, 0, 1)).y, -0.2f);
    ASSERT_TRUE(Click("btnCarIn"));
    EXPECT_FALSE(walker.ActiveSelf());
    EXPECT_TRUE(car->carCamera->ActiveSelf());
    EXPECT_TRUE(car->dashboard->ActiveSelf());
    // It is not enough that the chase camera is active; it must also have become the main camera
    // in place of the player's.
    EXPECT_EQ(CameraComponent::main(), ChaseCamera::Current()->cameraObject->GetComponent<CameraComponent>());
    Frames(10);
    ASSERT_TRUE(Click("btnCarOut"));
    EXPECT_TRUE(walker.ActiveSelf());
    Frames(2);
    // The look down from before getting in must not come back with the player: a forward y of 0 is
    // a level view.
    EXPECT_NEAR((eyes->Rotation() * Vec3(0, 0, 1)).y, 0, 1e-3f) << "out of the car, looking straight ahead";
    EXPECT_FALSE(car->dashboard->ActiveSelf());
    EXPECT_FALSE(car->carCamera->ActiveSelf());
    EXPECT_TRUE(hud->btnCarIn->gameObject().ActiveSelf());
}
