// What stands on streamed ground: a body held where it rests while its ground is gone, and a
// stand-in ground switched off while the full ground covers it.
#include "GameFixture.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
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
