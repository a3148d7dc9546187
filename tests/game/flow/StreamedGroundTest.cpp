// What stands on streamed ground: a body held where it rests while its ground is gone, and a
// stand-in ground switched off while the full ground covers it.
#include "GameFixture.h"

#include "engine/data/Resources.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/render/CameraComponent.h"
#include "engine/render/Graphics.h"
#include "engine/render/TerrainRenderer.h"
#include "engine/vehicle/CarController.h"
#include "game/flow/GroundCover.h"
#include "game/flow/GroundHold.h"

namespace {
GameObject* Box(const std::string& name, Vec3 at, Vec3 size)
{
    GameObject* go = GameObject::Create(name);
    go->transform().SetPosition(at);
    go->AddComponent<BoxCollider>()->size = size;
    return go;
}
}  // namespace

// A crate at rest whose floor goes is held in the air; when the floor comes back it is let go and
// stays on it. A crate thrown over the gap is never held.
TEST_F(GameTest, ABodyAtRestIsHeldWhileItsGroundIsGoneAndLetGoWhenItComesBack)
{
    GameObject* floor = Box("Floor", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
    GameObject* crate = Box("Crate", Vec3(0, 0.5f, 0), Vec3(1));
    auto* body = crate->AddComponent<Rigidbody>();
    body->mass = 20;
    auto* hold = crate->AddComponent<GroundHold>();
    hold->rayStart = 0;  // its origin is at its middle, half a metre over the floor
    Run(1);
    EXPECT_FALSE(hold->Holding());
    floor->SetActive(false);
    Run(1);
    EXPECT_TRUE(hold->Holding());
    EXPECT_NEAR(crate->transform().Position().y, 0.5f, 0.05f) << "held where it stood";
    floor->SetActive(true);
    Run(1);
    EXPECT_FALSE(hold->Holding());
    EXPECT_NEAR(crate->transform().Position().y, 0.5f, 0.05f) << "on the floor again";

    floor->SetActive(false);
    body->SetVelocity(Vec3(5, 0, 0));
    Run(0.5);
    EXPECT_FALSE(hold->Holding()) << "a moving body falls";
    EXPECT_LT(crate->transform().Position().y, 0);
}

// Flat streamed ground standing at height y.
GameObject* Ground(float y)
{
    auto data = std::make_shared<TerrainData>();
    data->rows = data->cols = 9;
    data->cellSize = 10;
    data->origin = Vec3(-40, 0, -40);
    data->heights.assign(81, y);
    GameObject* go = GameObject::Create("Terrain");
    go->AddComponent<TerrainCollider>()->terrainData = data;
    return go;
}

// The car as the world makes it and the ground under its spot come up in either order, as the
// loading worker finishes them, with the spot on the ground, a little above it or a little under
// its surface (the spot is placed by the save point, the surface by the piece). Once both are in,
// the car stands on its wheels on the surface and drives off on the gas.
TEST_F(GameTest, ACarDrivesOffWhicheverOfItAndItsGroundComesFirst)
{
    struct Case {
        const char* what;
        bool groundFirst;
        float surface;  // the ground's height; the car's spot is at 0
    };
    const Case cases[] = {
        {"ground first, on it", true, 0},      {"ground first, under its surface", true, 0.4f},
        {"car first, on it", false, 0},        {"car first, under its surface", false, 0.4f},
        {"car first, above it", false, -0.3f},
    };
    UseGameAssets();
    GameObject* carTemplate = Resources::LoadTemplate("Car");
    ASSERT_TRUE(carTemplate);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* ground = c.groundFirst ? Ground(c.surface) : nullptr;
        if (ground) Frames(2);
        GameObject* car = Instantiate(*carTemplate, Vec3(0), QuatIdentity());
        auto* controller = car->GetComponent<CarController>();
        ASSERT_TRUE(controller);
        Run(1);
        if (!ground) ground = Ground(c.surface);
        Run(1.5);
        EXPECT_NEAR(car->transform().Position().y, c.surface, 0.15f) << "standing on the ground";
        controller->controllerType = CarController::ControllerType::Script;
        controller->canControl = true;
        controller->scriptInput.gas = 1;
        controller->StartEngine();
        Run(3);
        EXPECT_GT(car->transform().Position().z, 5) << "driven off";
        EXPECT_NEAR(car->transform().Position().y, c.surface, 0.3f);
        Destroy(car);
        Destroy(ground);
        Frames(2);
    }
}

// The stand-in goes off when the cover starts and comes back when the cover goes.
TEST_F(GameTest, AGroundCoverSwitchesItsStandInOffWhileItIsThere)
{
    GameObject* standIn = GameObject::Create("Far piece_0_0");
    GameObject* ground = GameObject::Create("Terrain");
    ground->AddComponent<GroundCover>()->covers = "Far piece_0_0";
    Frames(1);
    EXPECT_FALSE(standIn->ActiveSelf());
    EXPECT_TRUE(ground->GetComponent<GroundCover>()->Covering());
    Destroy(ground);
    Frames(1);
    EXPECT_TRUE(standIn->ActiveSelf());
}

// One coarse ground standing in for four squares: each cover leaves its own square out of it, drawn
// at once without those cells and with nothing once all four are in; each cover gone puts its square back.
TEST_F(GameTest, CoversOfSquaresLeaveTheirSquaresOutOfOneStandInGround)
{
    auto data = std::make_shared<TerrainData>();
    data->rows = data->cols = 5;
    data->cellSize = 10;
    data->heights.assign(25, 0);
    GameObject* standIn = GameObject::Create("Far block 0 0");
    auto* coarse = standIn->AddComponent<TerrainRenderer>();
    coarse->terrainData = data;
    GameObject* eye = GameObject::Create("Camera");
    eye->transform().SetPosition({20, 10, -60});  // looking north over the whole ground
    eye->AddComponent<CameraComponent>();
    auto drawn = [&] {
        Frames(1);
        return Graphics::renderer().Stats().triangles - 1;  // less the sky
    };
    ASSERT_EQ(drawn(), 32);
    std::vector<GameObject*> covers;
    for (int i = 0; i < 4; ++i) {
        covers.push_back(GameObject::Create("Terrain"));
        auto* cover = covers.back()->AddComponent<GroundCover>();
        cover->covers = "Far block 0 0";
        cover->area = Vec4(float(i % 2) * 20, float(i / 2) * 20, float(i % 2) * 20 + 20, float(i / 2) * 20 + 20);
        EXPECT_EQ(drawn(), 32 - 8 * (i + 1)) << "after cover " << i;
        EXPECT_TRUE(standIn->ActiveSelf());
    }
    Destroy(covers[2]);
    Frames(1);  // gone at the end of it
    EXPECT_EQ(drawn(), 8);
    EXPECT_EQ(coarse->Hidden().size(), 3u);
}
