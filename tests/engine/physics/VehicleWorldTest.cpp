// Bodies on ray-cast wheels: standing on them, driving, steering, braking, and what happens to the
// wheels when their body changes or goes.

#include "engine/core/Log.h"
#include "engine/physics/PhysicsScenes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kMass = 1000;

// A 1.6 x 0.8 x 4 chassis whose box bottom stands 0.4 above its pose, wheels of radius 0.35 at the
// corners; the pose starts `drop` above a floor at 0.
struct Car {
    PhysicsWorld& world;
    ColliderId body;

    Car(PhysicsWorld& w, Vec3 at = Vec3(0), Quat rotation = QuatIdentity(), bool withWheels = true) : world(w)
    {
        ColliderDesc d;
        d.shape = ColliderShape::Box(Vec3(1.6f, 0.8f, 4));
        d.center = Vec3(0, 0.8f, 0);
        d.userId = 7;
        body = world.AddCollider(d, at, rotation);
        world.AddBody(body, BodyDesc{.mass = kMass});
        if (withWheels) {
            EXPECT_TRUE(world.AddVehicle(body, Wheels()));
        }
    }

    static VehicleDesc Wheels()
    {
        VehicleDesc v;
        for (Vec3 p :
             {Vec3(-0.8f, 0.6f, 1.3f), Vec3(0.8f, 0.6f, 1.3f), Vec3(-0.8f, 0.6f, -1.3f), Vec3(0.8f, 0.6f, -1.3f)})
            v.wheels.push_back(WheelDesc{p, 0.35f, 0.3f, p.z > 0});
        return v;
    }

    void Input(float engine, float brake, float steer)
    {
        for (int i = 0; i < 4; ++i) world.SetWheelInput(body, i, engine / 4, brake / 4, i < 2 ? steer : 0.0f);
    }

    void Run(float seconds)
    {
        for (int i = 0; i < int(seconds / kDt + 0.5f); ++i) world.Step(kDt);
    }
};

TEST(VehicleWorld, StandsOnItsWheelsWithTheBoxClearOfTheGround)
{
    PhysicsWorld world;
    AddFloor(world);
    Car car(world, Vec3(0, 0.3f, 0));
    car.Run(3);
    const Vec3 p = world.Position(car.body);
    // Hung 0.6 above the pose on 0.3 of suspension and a 0.35 wheel, unloaded the pose would stand
    // 0.05 above the floor; the car's weight squeezes the springs by g / (4 x 30) = 0.08. The box's
    // bottom, 0.4 above the pose, stays clear.
    EXPECT_NEAR(p.y, 0.05f - 0.08f, 0.02f);
    EXPECT_NEAR(glm::length(world.Velocity(car.body)), 0, 0.05f);
    for (int i = 0; i < 4; ++i) {
        WheelState w = world.Wheel(car.body, i);
        EXPECT_TRUE(w.onGround) << i;
        EXPECT_NEAR(w.position.y, 0.35f, 0.05f) << i;  // a wheel's radius above the floor
    }
}

TEST(VehicleWorld, PullsForwardsSteersRightAndBrakesToAStop)
{
    PhysicsWorld world;
    AddFloor(world);
    Car car(world, Vec3(0, 0.3f, -40));
    car.Run(1);
    car.Input(4000, 0, 0);
    car.Run(3);
    const float speed = world.ForwardSpeed(car.body);
    EXPECT_GT(speed, 8);
    EXPECT_GT(world.Position(car.body).z, -35);
    EXPECT_NEAR(world.Position(car.body).x, 0, 0.2f);
    EXPECT_GT(world.Wheel(car.body, 0).spin, 1);  // rolled forwards

    car.Input(1000, 0, 0.3f);  // a positive angle turns to the right, +X
    car.Run(1);
    EXPECT_GT(world.Position(car.body).x, 0.5f);
    EXPECT_NEAR(world.Wheel(car.body, 0).steering, 0.3f, 1e-6f);
    EXPECT_EQ(world.Wheel(car.body, 2).steering, 0);

    car.Input(0, 8000, 0);
    car.Run(4);
    EXPECT_NEAR(world.ForwardSpeed(car.body), 0, 0.1f);
}

TEST(VehicleWorld, BrakesAreForcesWhateverTheStep)
{
    // The same brake force takes the same time to stop a car at 50 and at 100 steps a second.
    float stopped[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        const float dt = k == 0 ? 0.02f : 0.01f;
        PhysicsWorld world;
        AddFloor(world);
        Car car(world, Vec3(0, 0.3f, -40));
        for (int i = 0; i < int(1 / dt); ++i) world.Step(dt);
        world.SetVelocity(car.body, Vec3(0, 0, 10));
        car.Input(0, 4000, 0);
        float t = 0;
        while (world.ForwardSpeed(car.body) > 0.5f && t < 10) {
            world.Step(dt);
            t += dt;
        }
        stopped[k] = t;
    }
    EXPECT_GT(stopped[0], 1.5f);  // 4 m/s² at most from 10 m/s
    EXPECT_NEAR(stopped[0], stopped[1], 0.15f);
}

TEST(VehicleWorld, FollowsItsBodyThroughChangesAndGoesWithIt)
{
    Log::SetStderr(false);
    PhysicsWorld world;
    AddFloor(world);
    Car car(world, Vec3(0, 0.3f, 0));
    car.Run(1);

    // Taken out and put back, the wheels come back with the body.
    world.SetEnabled(car.body, false);
    world.SetEnabled(car.body, true);
    car.Run(1);
    EXPECT_TRUE(world.Wheel(car.body, 0).onGround);

    // A kinematic body cannot be driven: its wheels go.
    world.SetKinematic(car.body, true);
    EXPECT_FALSE(world.HasVehicle(car.body));
    world.SetKinematic(car.body, false);
    EXPECT_TRUE(world.AddVehicle(car.body, Car::Wheels()));
    car.Run(1);

    world.RemoveCollider(car.body);
    EXPECT_FALSE(world.HasVehicle(car.body));
    car.Run(0.1f);  // nothing of the vehicle is left in the step
    Log::SetStderr(true);
}

TEST(VehicleWorld, RefusesWhatCannotBeDriven)
{
    Log::SetStderr(false);
    PhysicsWorld world;
    ColliderId floor = AddFloor(world);
    EXPECT_FALSE(world.AddVehicle(floor, Car::Wheels()));  // static
    Car car(world, Vec3(0, 1, 0), QuatIdentity(), false);
    VehicleDesc none;
    EXPECT_FALSE(world.AddVehicle(car.body, none));
    VehicleDesc bad = Car::Wheels();
    bad.wheels[1].radius = -1;
    EXPECT_FALSE(world.AddVehicle(car.body, bad));
    bad = Car::Wheels();
    bad.suspensionStiffness = NAN;
    EXPECT_FALSE(world.AddVehicle(car.body, bad));
    EXPECT_TRUE(world.AddVehicle(car.body, Car::Wheels()));
    EXPECT_FALSE(world.AddVehicle(car.body, Car::Wheels()));  // twice
    world.SetWheelInput(car.body, 4, 1, 0, 0);                // no such wheel: ignored
    world.SetWheelInput(car.body, 0, NAN, 0, 0);
    world.SetWheelInput(floor, 0, 1, 0, 0);
    EXPECT_EQ(world.Wheel(floor, 0).position, Vec3(0));
    car.Run(0.5f);
    Log::SetStderr(true);
}

TEST(VehicleWorld, WheelsStandOnTheGroundNotOnTriggersOrTheirOwnBody)
{
    PhysicsWorld world;
    AddFloor(world);
    AddBox(world, Vec3(0, 0.5f, 0), Vec3(10, 1, 10), 9, true);  // a trigger round the car
    Car car(world, Vec3(0, 0.3f, 0));
    car.Run(2);
    EXPECT_NEAR(world.Wheel(car.body, 0).position.y, 0.35f, 0.05f);
}

}  // namespace
