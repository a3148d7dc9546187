// Rigid bodies on the object model: falling with the transform following, impulses, and bodies
// added to and taken from colliders at run time.
#include "PhysicsComponentsFixture.h"

#include "engine/physics/PhysicsWorld.h"

// Box objects get a Rigidbody, the fixture advances the frames, and the results are read from the
// transform, the body or the physics world. Settings made on the component, such as mass or
// isKinematic, are followed by at least one frame before their effect on the motion is checked.
// Impulses show in the velocity at once, while positions need frames to reach the transform.
TEST_F(PhysicsTest, ACrateFallsOntoTheFloorAndItsTransformFollows)
{
    AddFloor();
    BoxCollider* crate = AddBoxObject("Crate", Vec3(0, 5, 0), Vec3(1));
    auto* rb = crate->gameObject().AddComponent<Rigidbody>();
    rb->mass = 20;
    Frames(10);
    const float falling = crate->transform().Position().y;
    EXPECT_LT(falling, 4.9f);
    EXPECT_LT(rb->velocity().y, -1);
    Run(3);
    EXPECT_NEAR(crate->transform().Position().y, 0.5f, 0.05f);
    EXPECT_NEAR(glm::length(rb->velocity()), 0, 0.05f);
    EXPECT_EQ(crate->attachedRigidbody(), rb);
    EXPECT_EQ(rb->BodyCollider(), crate);
}

// Impulse and Force divide by the mass, and Force and Acceleration are scaled by the 0.02 s step.
// For 10 on a mass of 2 that makes 5, 10, 0.1 and 0.2 m/s in table order.
TEST_F(PhysicsTest, ForceModesChangeTheMotionAsNamed)
{
    struct Case {
        ForceMode mode;
        float expectedSpeed;  // after one step, mass 2, 10 along x
    };
    const Case cases[] = {
        {ForceMode::Impulse, 5},
        {ForceMode::VelocityChange, 10},
        {ForceMode::Force, 10 / 2.f * 0.02f},
        {ForceMode::Acceleration, 10 * 0.02f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        BoxCollider* box = AddBoxObject("Box", Vec3(0, 10, 0), Vec3(1));
        auto* rb = box->gameObject().AddComponent<Rigidbody>();
        rb->mass = 2;
        rb->useGravity = false;
        rb->angularDrag = 0;
        rb->AddForce(Vec3(10, 0, 0), c.mode);
        Frames(1);
        EXPECT_NEAR(rb->velocity().x, c.expectedSpeed, 1e-3f);
        // The next case puts its box in the same place, so this one has to be gone first.
        Engine::DestroyImmediate(&box->gameObject());
    }
}

TEST_F(PhysicsTest, AnImpulseAtTheEdgePushesAndSpinsACrate)
{
    AddFloor();
    BoxCollider* crate = AddBoxObject("Crate", Vec3(0, 0.5f, 0), Vec3(1));
    auto* rb = crate->gameObject().AddComponent<Rigidbody>();
    rb->mass = 5;
    Run(0.5);
    // 10 / 5 kg gives the 2 m/s along z. The point is 0.5 m to the side of the centre and level
    // with it, so the crate turns about its upright axis.
    rb->AddForceAtPosition(Vec3(0, 0, 10), Vec3(0.5f, 0.5f, -0.5f), ForceMode::Impulse);
    EXPECT_NEAR(rb->velocity().z, 2, 1e-3f) << "an impulse changes the velocity at once";
    EXPECT_GT(glm::length(rb->angularVelocity()), 0.5f) << "off the centre it turns the crate too";
    Run(1);
    EXPECT_GT(crate->transform().Position().z, 0.3f);
    EXPECT_GT(glm::angle(crate->transform().Rotation()), 0.05f);
}

TEST_F(PhysicsTest, ARigidbodyAddedAtRunTimeMakesAStaticColliderFallAndRemovedLeavesItWhereItIs)
{
    AddFloor();
    BoxCollider* block = AddBoxObject("Block", Vec3(0, 4, 0), Vec3(1));
    Run(0.5);
    EXPECT_EQ(block->transform().Position().y, 4) << "static without a body";
    EXPECT_EQ(block->attachedRigidbody(), nullptr);

    auto* rb = block->gameObject().AddComponent<Rigidbody>();
    rb->mass = 75;
    rb->freezeRotation = true;
    Run(0.4);
    const float y = block->transform().Position().y;
    // The two bounds catch the block in mid-air: it has fallen, but is still above its resting
    // height of 0.5.
    EXPECT_LT(y, 3.5f);
    EXPECT_GT(y, 0.6f);
    EXPECT_TRUE(Physics::World().HasBody(block->Id()));

    Destroy(rb);
    Frames(1);
    // Read after the frame that follows Destroy, so that the body is gone and the height can be
    // compared exactly.
    const float left = block->transform().Position().y;
    Run(1);
    EXPECT_FALSE(Physics::World().HasBody(block->Id()));
    EXPECT_EQ(block->transform().Position().y, left) << "static again where it stood";
    EXPECT_EQ(block->attachedRigidbody(), nullptr);

    // Static again, it still follows its object when moved by hand.
    block->transform().SetPosition(Vec3(10, 0.5f, 0));
    // The frame carries the new transform into the physics world; the ray then meets the top at
    // 0.5 + 0.5 = 1.
    Frames(1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3(10, 5, 0), Vec3(0, -1, 0), hit));
    EXPECT_EQ(hit.collider, block);
    EXPECT_NEAR(hit.point.y, 1, 1e-3f);
}

TEST_F(PhysicsTest, AKinematicBodyMovesOnlyWhenMovedAndCarriesItsTransform)
{
    BoxCollider* lift = AddBoxObject("Lift", Vec3(0, 1, 0), Vec3(2, 0.2f, 2));
    auto* rb = lift->gameObject().AddComponent<Rigidbody>();
    rb->isKinematic = true;
    Run(0.5);
    EXPECT_EQ(lift->transform().Position(), Vec3(0, 1, 0)) << "no gravity on a kinematic body";
    rb->AddForce(Vec3(0, 100, 0), ForceMode::Impulse);
    rb->MovePosition(Vec3(0, 1.5f, 0));
    Frames(1);
    EXPECT_NEAR(lift->transform().Position().y, 1.5f, 1e-4f);
    Run(0.5);
    EXPECT_NEAR(lift->transform().Position().y, 1.5f, 1e-4f) << "forces never move it";
}

// Switching a falling body to kinematic and back while it runs holds it still, then lets it fall on.
TEST_F(PhysicsTest, ABodyMadeKinematicAtRunTimeHoldsAndFallsAgainWhenLetGo)
{
    BoxCollider* crate = AddBoxObject("Crate", Vec3(0, 20, 0), Vec3(1));
    auto* rb = crate->gameObject().AddComponent<Rigidbody>();
    rb->mass = 20;
    Run(0.5);
    rb->isKinematic = true;
    // Clears the falling speed, so that letting go starts from rest.
    rb->SetVelocity(Vec3(0));
    Frames(1);
    const float held = crate->transform().Position().y;
    Run(1);
    EXPECT_NEAR(crate->transform().Position().y, held, 1e-4f);
    rb->isKinematic = false;
    Run(0.5);
    EXPECT_LT(crate->transform().Position().y, held - 0.5f);
    rb->drag = 0.5f;  // made again: keeps falling at the speed it had
    const float speed = rb->velocity().y;
    Frames(1);
    // Downward speed is negative, so this asks for more than half of it to be left. A body that
    // restarted from rest would have gained only about 0.2 m/s in one step.
    EXPECT_LT(rb->velocity().y, speed * 0.5f);
}

// A crate made in a scene that is still being loaded (as a save's car is while its world wakes over
// several frames) waits for the loader's intake through the physics steps meanwhile, and once
// taken in falls as a body: the steps neither let it in early nor let it in without its body.
TEST_F(PhysicsTest, ACrateMadeWhileItsSceneLoadsWaitsThroughTheStepsAndEntersWithItsBody)
{
    AddFloor();
    Scene* loading = Engine::CreateScene("Loading");
    Engine::ActivateScene(loading);
    loading->takingIn = true;
    GameObject* go = GameObject::Create("Crate", loading);
    go->transform().SetPosition(Vec3(0, 5, 0));
    auto* crate = go->AddComponent<BoxCollider>();
    auto* rb = go->AddComponent<Rigidbody>();
    rb->mass = 20;
    Frames(5);
    EXPECT_FALSE(crate->Id()) << "in before the intake took it";
    EXPECT_FLOAT_EQ(go->transform().Position().y, 5);
    EXPECT_TRUE(Engine::TakeIn(1e9));
    loading->takingIn = false;
    Run(3);
    EXPECT_EQ(rb->BodyCollider(), crate);
    EXPECT_NEAR(go->transform().Position().y, 0.5f, 0.05f);
}
