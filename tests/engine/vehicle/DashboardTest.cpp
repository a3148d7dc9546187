// The dashboard: speed, gear and revs read off the car it is bound to; 0, N and idle unbound.
#include "VehicleFixture.h"

#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/vehicle/Dashboard.h"
#include "engine/vehicle/Vehicle.h"

namespace {
// Compares what the dashboard displays, its two label texts and the x scale of its revs bar, with
// the values of the car it is bound to. The fixture builds a board with bare labels, and Car()
// adds cars that are driven through scriptInput. GetVehicle does the binding: it takes a car, or
// null to unbind, and the tests expect the display to follow at once.
class DashboardTest : public VehicleTest {
protected:
    void SetUp() override
    {
        VehicleTest::SetUp();
        GameObject* go = GameObject::Create("Dashboard");
        board = go->AddComponent<Dashboard>();
        board->speedLabel = GameObject::Create("Speed")->AddComponent<Label>();
        board->gearLabel = GameObject::Create("Gear")->AddComponent<Label>();
        board->revsBar = GameObject::Create("Revs")->AddComponent<RectTransform>();
    }

    // A drivable car on four wheels, driven by script input.
    CarController* Car(float x)
    {
        GameObject* car = GameObject::Create("Car");
        car->SetActive(false);  // woken once its wheels are set: the controller reads them at creation
        car->transform().SetPosition(Vec3(x, 0.05f, 0));
        auto* box = car->AddComponent<BoxCollider>();
        // The box's underside is 0.2 above the car's origin, so the chassis stays clear of the
        // ground and the wheels carry it.
        box->center = Vec3(0, 0.9f, 0);
        box->size = Vec3(1.8f, 1.4f, 4.2f);
        car->AddComponent<Rigidbody>()->mass = 1200;
        auto* c = car->AddComponent<CarController>();
        const Vec3 wheels[4] = {
            {-0.8f, 0.36f, 1.35f}, {0.8f, 0.36f, 1.35f}, {-0.8f, 0.36f, -1.35f}, {0.8f, 0.36f, -1.35f}};
        // The slots are in the same order as the positions above, so index i means the same corner
        // in both; swapping one list alone would put a wheel on the wrong corner.
        Ref<GameObject>* slots[4] = {&c->wheelFL, &c->wheelFR, &c->wheelRL, &c->wheelRR};
        for (int i = 0; i < 4; ++i) {
            GameObject* w = GameObject::Create("Wheel");
            w->transform().SetParent(&car->transform(), false);
            w->transform().SetLocalPosition(wheels[i]);
            *slots[i] = w;
        }
        // Each car then obeys its own scriptInput, which lets one test drive two cars in opposite
        // directions at the same time.
        c->controllerType = CarController::ControllerType::Script;
        c->canControl = true;
        c->engineRunning = true;
        car->SetActive(true);
        return c;
    }

    std::string Speed() const { return board->speedLabel->text; }
    std::string Gear() const { return board->gearLabel->text; }
    float Bar() const { return board->revsBar->transform().LocalScale().x; }
    Dashboard* board = nullptr;
};
}  // namespace

TEST_F(DashboardTest, UnboundItShowsZeroNeutralAndIdleAndIsFoundSwitchedOff)
{
    Frames(1);
    EXPECT_EQ(Speed(), "0");
    EXPECT_EQ(Gear(), "N");
    EXPECT_EQ(Bar(), 0);
    board->gameObject().SetActive(false);
    // Find has to return the board even while its object is inactive.
    EXPECT_EQ(Dashboard::Find(), board);
    const std::pair<int, const char*> gears[] = {{-1, "R"}, {0, "N"}, {1, "1"}, {5, "5"}};
    for (auto [gear, text] : gears) EXPECT_EQ(Dashboard::GearText(gear), text);
}

TEST_F(DashboardTest, BoundItShowsTheCarsSpeedGearAndRevsForwardsAndBackwards)
{
    CarController* ahead = Car(0);
    // The cars start 10 apart across their direction of travel, so they drive past each other
    // without touching.
    CarController* back = Car(10);
    ahead->scriptInput.gas = 1;
    back->scriptInput.gas = -1;  // from a standstill: reverse
    board->GetVehicle(ahead);
    Run(4);
    // ASSERT ends the test here if the car never got going, since the checks below would say
    // little about a car at rest.
    ASSERT_GT(ahead->Speed(), 15) << "the car drives off";
    // The speed is rounded to the nearest whole number, so 15.6 shows as "16".
    EXPECT_EQ(Speed(), std::to_string(std::lround(ahead->Speed())));
    EXPECT_EQ(Gear(), Dashboard::GearText(ahead->Gear()));
    EXPECT_GE(ahead->Gear(), 1);
    EXPECT_GT(Bar(), 0);
    EXPECT_FLOAT_EQ(Bar(), ahead->Revs());

    // No frame runs between this call and the checks, so GetVehicle itself must refresh the
    // display. The second car has been reversing all along, although the board was bound to the
    // first.
    board->GetVehicle(back);
    ASSERT_LT(back->Speed(), -3);
    EXPECT_EQ(Gear(), "R");
    EXPECT_EQ(Speed(), std::to_string(std::lround(-back->Speed()))) << "a whole, unsigned number";
    EXPECT_FLOAT_EQ(Bar(), back->Revs());

    board->GetVehicle(nullptr);
    EXPECT_EQ(Speed(), "0");
    EXPECT_EQ(Gear(), "N");
    EXPECT_EQ(Bar(), 0);
}
