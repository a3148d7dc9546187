// The driving goto: a car on flat ground driven along a little road with a corner through the
// driving controls alone, in each control scheme, stopping at the road point nearest the goal
// with every control let go; and what it says when there is nothing to drive on.
#include "GameFixture.h"

#include "app/CarDriving.h"
#include "app/PlayerSteering.h"
#include "app/RoadGraph.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/ui/Button.h"
#include "engine/vehicle/CarController.h"
#include "engine/vehicle/PedalButton.h"
#include "engine/vehicle/SteeringWheel.h"
#include "game/hud/GuiManager.h"
#include "game/input/InputManager.h"
#include "game/world/CreatureSpawns.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
constexpr double kDt = 0.02;

// A road north from (0, 0) for 60 m, round a 20 m bend to the right, then east for 60 m.
std::string RoadsFile()
{
    std::string points;
    auto add = [&](float x, float z) {
        char text[64];
        std::snprintf(text, sizeof text, "%s%.2f, 0, %.2f", points.empty() ? "" : ", ", double(x), double(z));
        points += text;
    };
    for (int z = 0; z < 60; z += 2) add(0, float(z));
    for (int i = 0; i <= 16; ++i) {
        const float a = 3.14159265f / 2 * float(i) / 16;
        add(20 - 20 * std::cos(a), 60 + 20 * std::sin(a));
    }
    for (int x = 22; x <= 80; x += 2) add(float(x), 80);
    return "{\"roads\": [{\"closed\": false, \"points\": [" + points + "]}]}";
}

class CarDrivingTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        folder = fs::temp_directory_path() / ("mf-driving-" + std::to_string(::getpid()));
        fs::create_directories(folder / "data");
        std::ofstream(folder / "data" / "roads.json") << RoadsFile();
        Resources::SetRoots({folder.string(), MF_SOURCE_DIR "/assets"});

        GameObject* floor = GameObject::Create("Floor");
        floor->transform().SetPosition(Vec3(0, -0.5f, 0));
        floor->AddComponent<BoxCollider>()->size = Vec3(400, 1, 400);

        input = GameObject::Create("InputManager")->AddComponent<InputManager>();
        for (Ref<PedalButton>* pedal : {&input->w, &input->s, &input->a, &input->d})
            *pedal = GameObject::Create("pedal")->AddComponent<PedalButton>();
        input->steeringWheelController = GameObject::Create("wheel")->AddComponent<SteeringWheel>();
    }
    void TearDown() override
    {
        driving.Release();
        GameTest::TearDown();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // The game's car, standing on the road's start facing north, driven with its engine running.
    CarController* AddCar(Vec3 at = Vec3(0, 0.05f, 0))
    {
        const GameObject* car = Resources::LoadTemplate("Car");
        EXPECT_TRUE(car);
        auto* c = Instantiate(*car, at, QuatIdentity())->GetComponent<CarController>();
        c->canControl = true;
        c->engineRunning = true;
        Run(0.5);  // settled on its wheels
        return c;
    }

    // Drives frame after frame until the goto ends or the time is up; every frame checks that
    // no control the scheme hides was used.
    SteerStep Drive(float x, float z, double seconds)
    {
        SteerStep step;
        for (int frame = 0; frame < int(seconds / kDt); ++frame) {
            step = driving.GoTo(x, z);
            if (step.state != SteerStep::Going) return step;
            Engine::Frame(kDt);
            const int scheme = input->carController;
            const float unused[3] = {input->a->Value() + input->d->Value(), input->steeringWheelController->Angle(),
                                     Device::Accelerometer().x};
            for (int other = 0; other < 3; ++other) {
                EXPECT_TRUE(other == scheme || unused[other] == 0) << "the controls of scheme " << other;
            }
            widest = std::max(widest, Beside(CarController::Current()->transform().Position()));
        }
        return step;
    }

    // Metres from the road's centreline.
    static float Beside(Vec3 p)
    {
        if (p.z <= 60) return std::abs(p.x);
        if (p.x >= 20) return std::abs(p.z - 80);
        return std::abs(glm::length(Vec2(p.x - 20, p.z - 60)) - 20);
    }

    fs::path folder;
    InputManager* input = nullptr;
    CarDriving driving;
    float widest = 0;
};
}  // namespace

TEST_F(CarDrivingTest, EachSchemeDrivesRoundTheCornerAndStopsAtTheGoalWithEverythingLetGo)
{
    for (int scheme : {0, 1, 2}) {
        SCOPED_TRACE("scheme " + std::to_string(scheme));
        widest = 0;
        CarController* car = AddCar();
        input->carController = scheme;
        input->SetCController();
        const SteerStep end = Drive(70, 85, 60);  // the road point nearest it is (70, 80)
        ASSERT_EQ(end.state, SteerStep::Arrived) << end.distance << " m left, " << end.note;
        const Vec3 at = car->transform().Position();
        EXPECT_LE(glm::length(Vec2(at.x - 70, at.z - 80)), 3.5f);
        EXPECT_LT(widest, 2.5f) << "off the road's surface";
        Run(0.5);
        EXPECT_LT(std::abs(car->Speed()), 1.5f);
        EXPECT_EQ(input->x, 0);
        EXPECT_EQ(input->y, 0);
        car->gameObject().SetActive(false);
        Engine::Destroy(&car->gameObject());
        Run(0.1);
    }
}

// The script's axis line on the wheel: a finger holds it turned, and letting go lets it come back.
TEST_F(CarDrivingTest, AWheelIsHeldTurnedByNameAndLetGo)
{
    Frames(1);  // the scheme is read from the settings on the first frame
    input->carController = 1;
    input->SetCarUI();
    SteeringWheel* wheel = input->steeringWheelController.Get();
    ASSERT_TRUE(wheel);
    EXPECT_FALSE(driving.HoldWheel("no such wheel", 0.5f));
    ASSERT_TRUE(driving.HoldWheel(wheel->gameObject().name, 0.5f));
    Run(1);
    EXPECT_NEAR(wheel->Value(), 0.5f, 0.02f) << "held";
    EXPECT_NEAR(input->x, 0.5f, 0.02f);
    ASSERT_TRUE(driving.HoldWheel(wheel->gameObject().name, -1));
    Frames(1);
    EXPECT_NEAR(wheel->Value(), -1, 0.02f);
    ASSERT_TRUE(driving.HoldWheel(wheel->gameObject().name, 0));
    Run(1);
    EXPECT_NEAR(wheel->Value(), 0, 1e-3f) << "back in the middle";
    // Hidden under the finger (another scheme, or out of the car): it can be let go, not turned.
    ASSERT_TRUE(driving.HoldWheel(wheel->gameObject().name, 0.5f));
    input->carController = 0;
    input->SetCController();
    EXPECT_FALSE(driving.HoldWheel(wheel->gameObject().name, 0.5f)) << "hidden";
    EXPECT_TRUE(driving.HoldWheel(wheel->gameObject().name, 0)) << "let go";
}

TEST_F(CarDrivingTest, WithoutRoadsOrTimeItSaysWhy)
{
    CarController* car = AddCar();
    // Out of time far from the goal: still going, the distance left along the road.
    const SteerStep going = Drive(70, 80, 2);
    EXPECT_EQ(going.state, SteerStep::Going);
    EXPECT_GT(going.distance, 100);
    EXPECT_NE(going.note.find("along the roads to (70.0, 80.0)"), std::string::npos) << going.note;
    driving.Release();

    car->engineRunning = false;
    EXPECT_NE(driving.GoTo(70, 80).note.find("engine is not running"), std::string::npos);
    driving.Release();

    CarDriving elsewhere;
    elsewhere.roadsFile = "data/none.json";
    const SteerStep lost = elsewhere.GoTo(70, 80);
    EXPECT_EQ(lost.state, SteerStep::Lost);
    EXPECT_NE(lost.note.find("no roads to drive on"), std::string::npos) << lost.note;

    car->canControl = false;
    EXPECT_EQ(CarDriving::Driven(), nullptr);
}

// The world as the game starts it: the car at save point 0's car spot, taken over by the player
// and driven along the build's roads to save point 1, then round the loop's bends to save point 2.
class WorldDrive : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        UseGameAssets();
    }
    void TearDown() override
    {
        driving.Release();
        GameTest::TearDown();
    }
    SteerStep Drive(float x, float z, double seconds)
    {
        SteerStep step;
        for (int frame = 0; frame < int(seconds / kDt); ++frame) {
            if ((step = driving.GoTo(x, z)).state != SteerStep::Going) return step;
            Engine::Frame(kDt);
        }
        return step;
    }
    CarDriving driving;
};

TEST_F(WorldDrive, FromSavePointZeroToOneAndOnToTwo)
{
    ASSERT_TRUE(SceneManager::LoadScene("WorldFull"));
    Run(3);  // the start pieces in, the car on its wheels
    CarController* car = CarController::Current();
    ASSERT_TRUE(car);
    EXPECT_LT(glm::length(Vec2(car->transform().Position().x - 946, car->transform().Position().z - 1000)), 1);
    // The player gets in: carried in the car out of sight, the driving controls shown, the creatures
    // gone. The pieces of the world stream round where the player is.
    GameObject* player = GameObject::FindWithTag("Player");
    ASSERT_TRUE(player);
    player->SetActive(false);
    player->transform().SetParent(&car->transform(), false);
    player->transform().SetLocalPosition(Vec3(0));
    if (CreatureSpawns* spawner = WorldContext::Get<CreatureSpawns>()) spawner->StopSpawn();
    car->canControl = true;
    car->StartEngine();
    WorldContext::Get<InputManager>()->SetCarUI();

    const double start = Time::time;
    SteerStep end = Drive(1000, 1000, 30);
    ASSERT_EQ(end.state, SteerStep::Arrived) << end.distance << " m left, " << end.note;
    const Vec3 sp1 = car->transform().Position();
    EXPECT_LT(glm::length(Vec2(sp1.x - 1000, sp1.z - 1000)), 3.5f);
    EXPECT_LT(Time::time - start, 15);

    end = Drive(1140, 1070, 90);
    ASSERT_EQ(end.state, SteerStep::Arrived) << end.distance << " m left, " << end.note;
    const Vec3 sp2 = car->transform().Position();
    EXPECT_LT(glm::length(Vec2(sp2.x - 1140, sp2.z - 1070)), 3.5f);
    EXPECT_GT(glm::dot(car->transform().Up(), Vec3(0, 1, 0)), 0.95f) << "on its wheels";
}

// seek Car from save point 0's player spot: past the car spot's marker (which is nearer and
// whose name begins so too) into the car's door trigger, reached once the get-in button shows.
TEST_F(WorldDrive, SeekCarWalksIntoTheCarsDoorAndIsReachedWhenTheGetInButtonShows)
{
    ASSERT_TRUE(SceneManager::LoadScene("WorldFull"));
    Run(3);
    CarController* car = CarController::Current();
    ASSERT_TRUE(car);
    GuiManager* hud = WorldContext::Get<GuiManager>();
    ASSERT_TRUE(hud);
    EXPECT_FALSE(hud->btnCarIn->gameObject().ActiveSelf());
    PlayerSteering steering;
    CarDriving::TeachSeekCar(steering);
    SteerStep step;
    for (int frame = 0; frame < int(20 / kDt) && (step = steering.Seek("Car")).state == SteerStep::Going; ++frame)
        Engine::Frame(kDt);
    steering.Release();
    ASSERT_EQ(step.state, SteerStep::Arrived) << step.distance << " m left, " << step.note;
    EXPECT_EQ(step.note, "\"Car\"");
    EXPECT_TRUE(hud->btnCarIn->gameObject().ActiveSelf());
    // On the car's left, by its door.
    const Vec3 feet = car->transform().InverseTransformPoint(GameObject::FindWithTag("Player")->transform().Position());
    EXPECT_LT(feet.x, -0.9f);
    EXPECT_GT(feet.x, -2.6f);
    EXPECT_LT(std::abs(feet.z - 0.3f), 1.25f);  // the capsule (0.4 across its middle) overlaps the 1.6 m volume

    // Out of the trigger again the button hides and the seek goes on.
    hud->ShowCarIn(false);
    EXPECT_EQ(steering.Seek("Car").state, SteerStep::Going);
    steering.Release();

    // With no car, seek Car fails at once, saying so.
    car->gameObject().SetActive(false);
    Engine::Destroy(&car->gameObject());
    Run(0.1);
    step = steering.Seek("Car");
    EXPECT_EQ(step.state, SteerStep::Lost);
    EXPECT_EQ(step.note, "no Car in the loaded scenes");
}

// Gas flat from rest at save point 0, the driver asked for the car's top speed and steering by the
// route: 50 km/h within 8 s, and every wheel on the road (its centre within 1.8 m of the centreline
// of a 5 m road, for a car 1.7 wide) through the bends to save point 2.
TEST_F(WorldDrive, FullThrottleFromRestHoldsTheRoadThroughTheBends)
{
    ASSERT_TRUE(SceneManager::LoadScene("WorldFull"));
    Run(3);
    PlayerSteering walk;
    CarDriving::TeachSeekCar(walk);
    SteerStep step;
    for (int frame = 0; frame < int(20 / kDt) && (step = walk.Seek("Car")).state == SteerStep::Going; ++frame)
        Engine::Frame(kDt);
    walk.Release();
    ASSERT_EQ(step.state, SteerStep::Arrived) << step.note;
    ASSERT_TRUE(Click("btnCarIn"));
    CarController* car = CarDriving::Driven();
    ASSERT_TRUE(car) << "in the car, driving";

    RoadGraph roads;
    std::string error;
    std::ifstream file(MF_BINARY_DIR "/assets/data/roads.json");
    std::stringstream text;
    text << file.rdbuf();
    ASSERT_TRUE(roads.Read("roads.json", text.str(), error)) << error;

    driving.pursuit.cruiseSpeed = car->maxSpeed / 3.6f;
    driving.pursuit.lateralGrip = 5;
    float to50 = -1, fastest = 0, widest = 0, lowestGas = 1;
    Vec3 widestAt{0};
    double t = 0;
    for (int frame = 0; frame < int(60 / kDt); ++frame, t += kDt) {
        if ((step = driving.GoTo(1140, 1070)).state != SteerStep::Going) break;
        Engine::Frame(kDt);
        if (to50 < 0 && car->Speed() >= 50) to50 = float(t);
        if (to50 < 0 && t > 0.5) lowestGas = std::min(lowestGas, car->Input().gas);
        fastest = std::max(fastest, car->Speed());
        const Vec3 p = car->transform().Position();
        const Vec3 c = roads.Point(roads.Nearest(Vec2(p.x, p.z)));
        // Points 2 m apart: the nearest is at most 1 m along the road from the car's side of it.
        const float off =
            std::sqrt(std::max(0.0f, glm::dot(Vec2(p.x - c.x, p.z - c.z), Vec2(p.x - c.x, p.z - c.z)) - 1.0f));
        if (off > widest) {
            widest = off;
            widestAt = p;
        }
    }
    ASSERT_EQ(step.state, SteerStep::Arrived) << step.distance << " m left, " << step.note;
    EXPECT_GE(to50, 0) << "never reached 50 km/h; fastest " << fastest;
    EXPECT_LT(to50, 8);
    EXPECT_GT(lowestGas, 0.95f) << "the gas stays down until 50 km/h";
    EXPECT_LT(widest, 1.8f) << "off the road at " << widestAt.x << ", " << widestAt.z;
    EXPECT_GT(glm::dot(car->transform().Up(), Vec3(0, 1, 0)), 0.95f);
}
