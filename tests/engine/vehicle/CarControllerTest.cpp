// The car controller on a floor and on a slope: how fast it gets going and how it stops, where the
// input comes from, the engine, and the wheels it places.

#include "EngineFixture.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/vehicle/CarController.h"
#include "engine/vehicle/Vehicle.h"

#include <cmath>

namespace {

// The controls a keyboard-type car drives from: whatever the test holds.
class HeldControls : public DriverControls {
public:
    const DriverInput* held = nullptr;
    static void Describe(TypeInfo<HeldControls>& t) { t.InWorld<HeldControls, DriverControls>(); }
    DriverInput Read() const override { return *held; }
};

class CarTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        RegisterPhysicsComponents();
        RegisterVehicleComponents();
        Physics::Install();
        Time::fixedDeltaTime = 0.02f;
        MF_REGISTER(HeldControls);
        GameObject::Create("Controls")->AddComponent<HeldControls>()->held = &driver;
    }

    // Ground through the origin, 2 km long along z, rising by `slope` degrees towards +z.
    static void Ground(float slope = 0)
    {
        GameObject* go = GameObject::Create("Ground");
        go->transform().SetRotation(QuatEuler(-slope, 0, 0));
        auto* mesh = go->AddComponent<MeshCollider>();
        mesh->vertices = {{-100, 0, -1000}, {100, 0, -1000}, {100, 0, 1000}, {-100, 0, 1000}};
        mesh->indices = {0, 2, 1, 0, 3, 2};
    }

    // The car as the world's template makes it: the chassis box clear of the ground, the wheels at
    // the corners.
    static CarController* MakeCar(Vec3 at = Vec3(0, 0.05f, -900), bool running = true)
    {
        GameObject* car = GameObject::Create("Car");
        car->transform().SetPosition(at);
        auto* box = car->AddComponent<BoxCollider>();
        box->center = Vec3(0, 1.0f, 0);
        box->size = Vec3(1.8f, 1.2f, 4.1f);
        car->AddComponent<Rigidbody>()->mass = 1200;
        const Vec3 corners[4] = {
            {-0.8f, 0.36f, 1.3f}, {0.8f, 0.36f, 1.3f}, {-0.8f, 0.36f, -1.3f}, {0.8f, 0.36f, -1.3f}};
        Ref<GameObject> wheels[4];
        for (int i = 0; i < 4; ++i) {
            GameObject* w = GameObject::Create("Wheel");
            w->transform().SetParent(&car->transform(), false);
            w->transform().SetLocalPosition(corners[i]);
            wheels[i] = w;
        }
        auto* c = car->AddComponent<CarController>();
        c->wheelFL = wheels[0];
        c->wheelFR = wheels[1];
        c->wheelRL = wheels[2];
        c->wheelRR = wheels[3];
        c->canControl = true;
        c->engineRunning = running;
        return c;
    }

    // Runs frames with the driver holding `in` until `done` says so or `seconds` pass; the time taken.
    template <class Done>
    float DriveUntil(DriverInput in, float seconds, Done done)
    {
        driver = in;
        float t = 0;
        while (t < seconds && !done()) {
            Engine::Frame(0.02);
            t += 0.02f;
        }
        return t;
    }
    float Drive(DriverInput in, float seconds)
    {
        return DriveUntil(in, seconds, [] { return false; });
    }

    DriverInput driver;
};

constexpr DriverInput kGas{1, 0, 0};
constexpr DriverInput kBrake{-1, 1, 0};  // the brake pedal as the game's controls give it
constexpr DriverInput kNothing{0, 0, 0};

float Upright(const CarController& car) { return (car.transform().Rotation() * Vec3(0, 1, 0)).y; }

TEST_F(CarTest, GetsGoingHoldsItsTopSpeedAndStopsShort)
{
    Ground();
    CarController* car = MakeCar();
    Drive(kNothing, 1);
    EXPECT_TRUE(car->OnGround());
    EXPECT_NEAR(car->Speed(), 0, 0.5f);

    const float to50 = DriveUntil(kGas, 20, [&] { return car->Speed() >= 50; });
    EXPECT_LT(to50, 8);
    Drive(kGas, 15);
    EXPECT_NEAR(car->Speed(), 60, 3);
    EXPECT_GE(car->Gear(), 4);
    EXPECT_GT(car->Revs(), 0.4f);

    const float from = car->transform().Position().z;
    DriveUntil(kBrake, 10, [&] { return car->Speed() < 0.5f; });
    const float stoppingDistance = car->transform().Position().z - from;
    EXPECT_GT(stoppingDistance, 18);
    EXPECT_LT(stoppingDistance, 30);
    EXPECT_NEAR(car->transform().Position().x, 0, 0.5f);  // straight all the way
    EXPECT_GT(Upright(*car), 0.99f);
}

TEST_F(CarTest, ThePedalsMeanWhatTheCarIsDoing)
{
    Ground();
    CarController* car = MakeCar();
    Drive(kNothing, 1);

    // At a standstill the brake pedal reverses, no faster than the reverse limit.
    Drive(kBrake, 8);
    EXPECT_LT(car->Speed(), -10);
    EXPECT_GT(car->Speed(), -car->maxReverseSpeed - 1);
    EXPECT_EQ(car->Gear(), -1);

    // Rolling backwards, gas brakes before it pulls.
    Drive(kGas, 0.5f);
    EXPECT_LT(car->Speed(), 0);
    EXPECT_GT(car->Speed(), -10);
    Drive(kGas, 4);
    EXPECT_GT(car->Speed(), 5);

    // Rolling forwards, the brake pedal brakes and never reverses until stopped.
    Drive(kBrake, 0.3f);
    EXPECT_GT(car->Speed(), 0);

    // Both pedals at once (the controls make that y = 0): it coasts to a stop and stays.
    Drive(kNothing, 25);
    EXPECT_NEAR(car->Speed(), 0, 0.2f);
}

TEST_F(CarTest, HoldsAFullTurnAtTopSpeedWithoutTippingOrSpinning)
{
    Ground();
    CarController* car = MakeCar(Vec3(0, 0.05f, -950));
    DriveUntil(kGas, 20, [&] { return car->Speed() >= 58; });
    float heading = car->transform().Heading();
    float lowest = 1, slowest = 100;
    for (int i = 0; i < 150; ++i) {
        Drive(DriverInput{1, 0, 1}, 0.02f);
        lowest = std::min(lowest, Upright(*car));
        slowest = std::min(slowest, car->Speed());
    }
    EXPECT_GT(lowest, 0.95f);  // leans a little, no more
    EXPECT_GT(slowest, 35);    // grips: no spin, no slide to a halt
    float turned = car->transform().Heading() - heading;
    turned -= std::floor(turned / 360) * 360;
    EXPECT_GT(turned, 20);  // to the right
    EXPECT_LT(turned, 180);
}

TEST_F(CarTest, WithoutADriverItStaysParkedOnASlope)
{
    Ground(10);
    CarController* car = MakeCar(Vec3(0, 0.1f, 0), false);
    car->canControl = false;
    Drive(kGas, 2);
    const Vec3 parked = car->transform().Position();
    Drive(kGas, 5);
    EXPECT_LT(glm::length(car->transform().Position() - parked), 0.1f);
    EXPECT_EQ(car->Input().gas, 0);  // no one at the wheel: the input is not read
    EXPECT_EQ(car->Rpm(), 0);

    car->gameObject().SendMessage("StartEngine");
    EXPECT_TRUE(car->engineRunning);
    Drive(kGas, 3);
    EXPECT_LT(glm::length(car->transform().Position() - parked), 0.1f);
    EXPECT_GE(car->Rpm(), car->idleRpm);

    car->canControl = true;
    Drive(kGas, 3);
    EXPECT_GT(car->transform().Position().z, parked.z + 3);  // up the hill
}

// The keyboard type reads the world's controls, the last made; with them gone it reads nothing.
TEST_F(CarTest, TheKeyboardTypeReadsTheWorldsControlsAndNoneOnceTheyAreGone)
{
    Ground();
    CarController* car = MakeCar();
    Drive(kGas, 0.1f);
    EXPECT_EQ(car->Input().gas, 1);
    DriverInput other{0.5f, 0, -1};
    GameObject* second = GameObject::Create("Other controls");
    second->AddComponent<HeldControls>()->held = &other;
    Drive(kGas, 0.1f);
    EXPECT_EQ(car->Input().gas, 0.5f);
    EXPECT_EQ(car->Input().steer, -1);
    Engine::Destroy(second);
    Drive(kGas, 0.1f);
    EXPECT_EQ(car->Input().gas, 0) << "the slot reads empty; the first controls do not come back";
}

TEST_F(CarTest, AStoppedEngineDoesNotPull)
{
    Ground();
    CarController* car = MakeCar(Vec3(0, 0.05f, 0), false);
    Drive(kGas, 3);
    EXPECT_NEAR(car->Speed(), 0, 0.5f);
    car->StartEngine();
    Drive(kGas, 2);
    EXPECT_GT(car->Speed(), 10);
    car->KillEngine();
    Drive(kGas, 2);
    EXPECT_EQ(car->Rpm(), 0);
    EXPECT_EQ(car->Gear(), 0);
}

// Switched off at full gas the car no longer pulls; switched on again it drives on the same wheels.
TEST_F(CarTest, SwitchedOffItLetsGoOfTheWheelsAndOnAgainItDrives)
{
    Ground();
    CarController* car = MakeCar(Vec3(0, 0.05f, 0));
    Drive(kGas, 3);
    auto* body = car->GetComponent<Rigidbody>();
    const float speed = glm::length(body->velocity());
    ASSERT_GT(speed, 6);
    car->SetEnabled(false);
    Drive(kGas, 2);
    const float coasting = glm::length(body->velocity());
    EXPECT_LT(coasting, speed + 0.05f) << "no engine force once off";
    car->SetEnabled(true);
    Drive(kGas, 2);
    EXPECT_TRUE(car->Enabled());
    EXPECT_GT(glm::length(body->velocity()), coasting + 3) << "on again, it pulls";
}

namespace {
// Once, in the frame's update (after its physics step, before the model is drawn): the body is
// set a little higher and let go, as a held body is when its ground comes in.
class LiftOnce : public Behaviour {
public:
    float by = 0.4f;

protected:
    void Update() override
    {
        transform().SetPosition(transform().Position() + Vec3(0, by, 0));
        GetComponent<Rigidbody>()->isKinematic = false;
        SetEnabled(false);
    }
};

// The wheel objects under a drawn model, as the game's car has them.
void UnderAModel(CarController* car)
{
    GameObject* model = GameObject::Create("Model");
    model->transform().SetParent(&car->transform(), false);
    for (GameObject* w : {car->wheelFL.Get(), car->wheelFR.Get(), car->wheelRL.Get(), car->wheelRR.Get()})
        w->transform().SetParent(&model->transform(), true);
    car->model = model;
}
}  // namespace

// A car whose body first takes part in the physics when it has just been moved gets the same
// wheels as one that stood still: they are measured where they stand on the model at rest, not
// where the model is drawn on the way from the old pose.
TEST_F(CarTest, ItsWheelsAreTheSameWhicheverWayItsBodyComesIntoPlay)
{
    Ground();
    CarController* still = MakeCar(Vec3(-5, 0.05f, 0));
    CarController* lifted = MakeCar(Vec3(5, 0.05f - 0.4f, 0));
    UnderAModel(still);
    UnderAModel(lifted);
    lifted->GetComponent<Rigidbody>()->isKinematic = true;
    Drive(kNothing, 0.5);
    lifted->gameObject().AddComponent<LiftOnce>();
    Drive(kNothing, 3);
    EXPECT_NEAR(lifted->transform().Position().y, still->transform().Position().y, 0.02f);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(lifted->Wheel(i).position.y, still->Wheel(i).position.y, 0.02f) << i;
}

TEST_F(CarTest, TheEngineNoteRisesWithTheRevs)
{
    Ground();
    CarController* car = MakeCar();
    auto* sound = car->gameObject().AddComponent<AudioSource>();
    car->engineSound = sound;
    Drive(kNothing, 1);
    EXPECT_NEAR(sound->pitch, car->minPitch, 1e-4f) << "idling";
    float highest = 0;
    for (int i = 0; i < 300; ++i) {
        Drive(kGas, 0.02f);
        highest = std::max(highest, sound->pitch);
        EXPECT_NEAR(sound->pitch, std::lerp(car->minPitch, car->maxPitch, car->Revs()), 1e-4f);
    }
    EXPECT_GT(highest, std::lerp(car->minPitch, car->maxPitch, 0.8f)) << "near the top of a gear";
}

TEST_F(CarTest, PlacesItsWheelsWhereTheyRunAndSteer)
{
    Ground();
    CarController* car = MakeCar();
    Drive(DriverInput{0.5f, 0, -1}, 2);
    for (int i = 0; i < 4; ++i) {
        const WheelState w = car->Wheel(i);
        EXPECT_TRUE(w.onGround);
        GameObject* wheel = (i == 0   ? car->wheelFL
                             : i == 1 ? car->wheelFR
                             : i == 2 ? car->wheelRL
                                      : car->wheelRR)
                                .Get();
        EXPECT_LT(glm::length(wheel->transform().Position() - w.position), 1e-3f) << i;
        const Vec3 axle = wheel->transform().LocalRotation() * Vec3(1, 0, 0);  // spinning leaves it be
        if (i < 2) EXPECT_GT(axle.z, 0.1f) << "front wheels turned left";
        else EXPECT_NEAR(axle.z, 0, 1e-3f) << i;
    }
}

TEST_F(CarTest, DrawsItsModelSmoothlyBetweenSteps)
{
    // At 60 frames a second over 50 steps a second, one frame in six has no step: the car's object
    // stands still in it, while the model must go on moving by about the same each frame.
    Ground();
    CarController* car = MakeCar();
    GameObject* model = GameObject::Create("Model");
    model->transform().SetParent(&car->transform(), false);
    car->model = model;
    Drive(kGas, 4);
    float least = 1e9f, most = 0, still = 0;
    float last = model->transform().Position().z;
    for (int i = 0; i < 60; ++i) {
        const float root = car->transform().Position().z;
        Engine::Frame(1.0 / 60);
        const float z = model->transform().Position().z;
        least = std::min(least, z - last);
        most = std::max(most, z - last);
        if (car->transform().Position().z == root) ++still;
        last = z;
        EXPECT_NEAR(glm::length(car->SeenPosition() - model->transform().Position()), 0, 1e-4f);
    }
    EXPECT_GE(still, 8);  // the object did stand still in some frames
    EXPECT_GT(least, 0.6f * most);

    // Brought back somewhere far, it is drawn there at once.
    car->transform().SetPosition(Vec3(0, 0.05f, 500));
    Engine::Frame(1.0 / 60);
    EXPECT_GT(model->transform().Position().z, 499);
}

TEST_F(CarTest, TheCurrentCarIsTheLastMadeOrOneInTheScene)
{
    Ground();
    CarController* first = MakeCar(Vec3(-20, 0.05f, 0));
    CarController* second = MakeCar(Vec3(20, 0.05f, 0));
    EXPECT_EQ(CarController::Current(), second);
    Engine::Destroy(&second->gameObject());
    Frames(1);
    EXPECT_EQ(CarController::Current(), first);
}

}  // namespace
