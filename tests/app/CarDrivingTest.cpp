// The driving goto: a car on flat ground driven along a little road with a corner through the
// driving controls alone, in each control scheme, stopping at the road point nearest the goal
// with every control let go; and what it says when there is nothing to drive on.
#include "GameFixture.h"

#include "app/CarDriving.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/vehicle/CarController.h"
#include "engine/vehicle/PedalButton.h"
#include "engine/vehicle/SteeringWheel.h"
#include "game/vehicle/input/InputManager.h"

#include <filesystem>
#include <fstream>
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
        Resources::SetRoots({folder.string()});

        GameObject* floor = GameObject::Create("Floor");
        floor->transform().SetPosition(Vec3(0, -0.5f, 0));
        floor->AddComponent<BoxCollider>()->size = Vec3(400, 1, 400);

        input = GameObject::Create("InputManager")->AddComponent<InputManager>();
        for (Ref<PedalButton>* pedal : {&input->w, &input->s, &input->a, &input->d})
            *pedal = GameObject::Create("pedal")->AddComponent<PedalButton>();
        input->steeringWheelController = GameObject::Create("wheel")->AddComponent<SteeringWheel>();
        // The car reads what the driving controls make of themselves, as the game wires it.
        CarController::keyboardInput = [] {
            DriverInput in;
            in.gas = InputManager::y;
            in.steer = InputManager::x;
            return in;
        };
    }
    void TearDown() override
    {
        driving.Release();
        CarController::keyboardInput = nullptr;
        GameTest::TearDown();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // A car of the game's size, standing on the road's start facing north, driven.
    CarController* AddCar(Vec3 at = Vec3(0, 0.05f, 0))
    {
        GameObject* car = GameObject::Create("Car");
        car->SetActive(false);
        car->transform().SetPosition(at);
        auto* box = car->AddComponent<BoxCollider>();
        box->center = Vec3(0, 0.9f, 0);
        box->size = Vec3(1.9f, 1.2f, 4.2f);
        car->AddComponent<Rigidbody>()->mass = 1200;
        auto* c = car->AddComponent<CarController>();
        Ref<GameObject>* wheels[4] = {&c->wheelFL, &c->wheelFR, &c->wheelRL, &c->wheelRR};
        const Vec3 places[4] = {{-0.88f, 0.36f, 1.35f}, {0.88f, 0.36f, 1.35f}, {-0.88f, 0.36f, -1.35f}, {0.88f, 0.36f, -1.35f}};
        for (int i = 0; i < 4; ++i) {
            GameObject* w = GameObject::Create("Wheel");
            w->transform().SetParent(&car->transform(), false);
            w->transform().SetLocalPosition(places[i]);
            *wheels[i] = w;
        }
        c->canControl = true;
        c->engineRunning = true;
        car->SetActive(true);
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
        EXPECT_EQ(InputManager::x, 0);
        EXPECT_EQ(InputManager::y, 0);
        car->gameObject().SetActive(false);
        Engine::Destroy(&car->gameObject());
        Run(0.1);
    }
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
