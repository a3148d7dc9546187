// The chase camera: its modes and their wrap, the view behind the car kept above the ground and
// in front of obstacles, and a smooth follow of a car that moves only at the physics step.
#include "VehicleFixture.h"

#include "engine/controls/Controls.h"
#include "engine/physics/Physics.h"

#include <cmath>
#include <vector>

namespace {
// Checks the chase camera by where its camera object ends up after whole engine frames. The
// fixture adds a rig to the flat world; a test makes a car body, binds it with SetPlayerCar, runs
// frames and then reads View(), so at least one frame must pass between a change and its check.
// The mode is switched either by calling ChangeCamera or through the "c" key, whose state lives in
// Controls rather than in the rig.
class ChaseCameraTest : public VehicleTest {
protected:
    void SetUp() override
    {
        VehicleTest::SetUp();
        chase = MakeChaseRig();
    }
    void TearDown() override
    {
        // The mode test ends with "c" still held, and the key state is reached through static
        // calls, so it is cleared here before another test can see it.
        Controls::ReleaseAllKeys();
        VehicleTest::TearDown();
    }
    Vec3 View() const { return chase->cameraObject->transform().Position(); }
    // The height of whatever is under the camera, looking down from high above.
    float GroundUnderView() const
    {
        RaycastHit hit;
        const Vec3 v = View();
        // The ray runs from y = 100 down to y = -100 and stops at the first surface, so a camera
        // inside or under a box is compared with the top of that box. A miss gives -1e9, which any
        // real camera height beats.
        return Physics::Raycast(Vec3(v.x, 100, v.z), Vec3(0, -1, 0), hit, 200) ? hit.point.y : -1e9f;
    }
    ChaseCamera* chase = nullptr;
};
}  // namespace

TEST_F(ChaseCameraTest, ChangeCameraStepsThroughTheModesAndWrapsToThirdPerson)
{
    // From 2 the step wraps to 0. Counts outside the modes also go to 0, so 10 does not become 11,
    // nor -4 become -3.
    const std::pair<int, int> cases[] = {{0, 1}, {1, 2}, {2, 0}, {10, 0}, {-4, 0}};
    for (auto [from, to] : cases) {
        chase->cameraSwitchCount = from;
        chase->ChangeCamera();
        EXPECT_EQ(chase->cameraSwitchCount, to) << "from " << from;
        EXPECT_EQ(chase->Mode(), to);
    }
    chase->cameraSwitchCount = 7;
    EXPECT_EQ(chase->Mode(), 0) << "a count past the modes reads as third person";

    // The stand-in key steps once per press, and only while there is a car to follow.
    chase->cameraSwitchCount = 0;
    Controls::SetKey("c", true);
    Frames(3);
    EXPECT_EQ(chase->cameraSwitchCount, 0) << "no car";
    Controls::SetKey("c", false);
    chase->SetPlayerCar(CarBody(Vec3(0)));
    // A frame with the key up and a car bound comes first, so the key going down next is a new
    // press.
    Frames(1);
    Controls::SetKey("c", true);
    // Held for three frames, the key must still count as one press: the count ends at 1, not 3.
    Frames(3);
    EXPECT_EQ(chase->cameraSwitchCount, 1);
    Controls::SetKey("c", false);
    Frames(1);
    Controls::SetKey("c", true);
    Frames(1);
    EXPECT_EQ(chase->cameraSwitchCount, 2);
}

TEST_F(ChaseCameraTest, EachModePlacesTheCameraForTheCarAndSetsItsFieldOfView)
{
    GameObject* car = CarBody(Vec3(20, 0, 30), QuatEuler(0, 90, 0));  // facing +X
    chase->SetPlayerCar(car);
    auto* camera = chase->cameraObject->GetComponent<CameraComponent>();

    Frames(2);  // third person: behind (-X) and above, looking ahead of the car
    EXPECT_NEAR(View().x, 20 - chase->distance, 1e-3f);
    EXPECT_NEAR(View().z, 30, 1e-3f);
    EXPECT_NEAR(View().y, chase->height, 1e-3f);
    // With the car turned to +X, its look-ahead point lies at a larger x and the same z. The dot
    // product below allows the view to be off that point by about 0.8 degrees.
    const Vec3 aim = Vec3(20 + chase->lookAhead, chase->lookHeight, 30) - View();
    EXPECT_GT(glm::dot(chase->cameraObject->transform().Forward(), glm::normalize(aim)), 0.9999f);
    EXPECT_FLOAT_EQ(camera->fieldOfView, chase->fieldOfView);

    chase->ChangeCamera();  // over the bonnet: rigid with the car
    Frames(1);
    // TransformPoint applies the car's turn as well as its position, so bonnetOffset is measured
    // along the car's own axes.
    EXPECT_NEAR(glm::distance(View(), car->transform().TransformPoint(chase->bonnetOffset)), 0, 1e-3f);
    EXPECT_GT(glm::dot(chase->cameraObject->transform().Forward(), Vec3(1, 0, 0)), 0.9999f);
    EXPECT_FLOAT_EQ(camera->fieldOfView, chase->bonnetFieldOfView);

    chase->ChangeCamera();  // high
    Frames(1);
    EXPECT_NEAR(View().x, 20 - chase->highDistance, 1e-3f);
    EXPECT_NEAR(View().y, chase->highHeight, 1e-3f);
    EXPECT_FLOAT_EQ(camera->fieldOfView, chase->highFieldOfView);

    chase->ChangeCamera();
    EXPECT_EQ(chase->Mode(), 0);
}

TEST_F(ChaseCameraTest, TheViewTurnsAfterTheCarWithDampingTheShorterWay)
{
    GameObject* car = CarBody(Vec3(0), QuatEuler(0, 350, 0));
    chase->SetPlayerCar(car);
    Frames(1);
    car->transform().SetRotation(QuatEuler(0, 20, 0));  // 30 degrees on, through 0
    Frames(1);
    // DeltaAngle is signed, from its first angle to its second. A view at 355 gives 5 and passes;
    // one turning the long way, at 340, gives -10 and fails.
    const float first = DeltaAngle(350, chase->transform().Heading());
    EXPECT_GT(first, 0) << "turned through 0, not back round through 180";
    EXPECT_LT(first, 30) << "damped";
    Run(3);
    EXPECT_NEAR(DeltaAngle(chase->transform().Heading(), 20), 0, 0.5f);
}

TEST_F(ChaseCameraTest, TheCameraStaysAboveAHillAndInFrontOfATrunk)
{
    struct Case {
        const char* what;
        Vec3 at, size;
        Quat turn;
    };
    // The trunk fills z from -3.8 to -3.2, right behind the car's rear at -2.1. The rock spans x
    // from -0.45 to 2.05, so it is off to one side yet still crosses the line straight behind the
    // car.
    const Case cases[] = {
        // a slope rising behind the car, higher than the camera's own height over the car
        {"hill", Vec3(0, 0, -9), Vec3(20, 8, 10), QuatEuler(-35, 0, 0)},
        {"trunk", Vec3(0, 4, -3.5f), Vec3(0.6f, 8, 0.6f), QuatIdentity()},
        {"rock", Vec3(0.8f, 1.2f, -4), Vec3(2.5f, 2.4f, 1.5f), QuatIdentity()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* obstacle = Box(c.what, c.at, c.size, c.turn);
        GameObject* car = CarBody(Vec3(0));
        chase->SetPlayerCar(car);
        Frames(2);
        EXPECT_GT(View().y, GroundUnderView()) << "never under what is below it";
        RaycastHit hit;
        const Vec3 eye(0, chase->lookHeight, 0);
        const Vec3 toView = View() - eye;
        // The ray starts 1.5 along the line from the eye and is shortened by the same 1.5, so it
        // ends exactly at the camera. For a camera 6 away it covers the last 4.5, and what lies
        // beyond the camera does not count.
        const bool blocked = Physics::Raycast(eye + glm::normalize(toView) * 1.5f, glm::normalize(toView), hit,
                                              glm::length(toView) - 1.5f);
        EXPECT_FALSE(blocked) << "nothing between the car and the camera; hit "
                              << (blocked ? hit.gameObject()->name : "");
        Destroy(obstacle);
        Destroy(car);
        // The old box and car are destroyed and a frame is run before the next case, so each
        // obstacle is measured alone.
        Frames(1);
    }
}

TEST_F(ChaseCameraTest, ACarMovingAtThePhysicsStepIsFollowedWithoutJudder)
{
    // The box's underside is 0.21 above the ground and gravity is off, so no contact slows the car
    // and its speed can be taken as constant.
    GameObject* car = CarBody(Vec3(0, 0.01f, 0), QuatIdentity(), true);
    chase->SetPlayerCar(car);
    Frames(2);
    car->GetComponent<Rigidbody>()->SetVelocity(Vec3(0, 0, 15));  // 54 km/h
    const double dt = 1.0 / 60;                                   // frames at 60 a second, physics at 50
    Frames(120, dt);                                              // settled into the follow
    std::vector<float> carSteps, viewSteps;
    float carZ = car->transform().Position().z, viewZ = View().z;
    for (int i = 0; i < 60; ++i) {
        Engine::Frame(dt);
        carSteps.push_back(car->transform().Position().z - carZ);
        viewSteps.push_back(View().z - viewZ);
        carZ = car->transform().Position().z;
        viewZ = View().z;
    }
    // An even frame is 15 / 60 = 0.25 m, while a physics step is 15 * 0.02 = 0.3 m. The car
    // therefore moves 0.3 or 0 in a frame, up to 0.25 off even, where the camera may be off by
    // 0.0125 at most.
    const float even = 15.0f * float(dt);
    float carSpread = 0, viewSpread = 0;
    for (size_t i = 0; i < viewSteps.size(); ++i) {
        carSpread = std::max(carSpread, std::abs(carSteps[i] - even));
        viewSpread = std::max(viewSpread, std::abs(viewSteps[i] - even));
    }
    EXPECT_GT(carSpread, 0.5f * even) << "the car itself moves in uneven steps from frame to frame";
    EXPECT_LT(viewSpread, 0.05f * even) << "the camera moves the same distance every frame";
    EXPECT_LT(View().z, car->transform().Position().z - chase->distance + 0.5f) << "and stays behind the car";
}
