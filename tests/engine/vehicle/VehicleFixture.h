#pragma once
// A world with the engine's services (null backends) on a flat ground box whose top is at y = 0,
// and the parts the vehicle tests build: a car body and a chase camera rig.

#include "EngineFixture.h"

#include "engine/audio/AudioListener.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/CameraComponent.h"
#include "engine/services/Services.h"
#include "engine/vehicle/CarController.h"
#include "engine/vehicle/ChaseCamera.h"

// A chase camera rig as the world scene has one: the rig, its pivot, the camera object under it.
inline ChaseCamera* MakeChaseRig()
{
    GameObject* rig = GameObject::Create("ChaseCamera");
    auto* chase = rig->AddComponent<ChaseCamera>();
    GameObject* pivot = GameObject::Create("Pivot");
    pivot->transform().SetParent(&rig->transform(), false);
    GameObject* cam = GameObject::Create("Camera");
    cam->transform().SetParent(&pivot->transform(), false);
    cam->AddComponent<CameraComponent>();
    cam->AddComponent<AudioListener>();
    chase->pivot = pivot;
    chase->cameraObject = cam;
    return chase;
}

class VehicleTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ServiceOptions options;
        options.prefsPath = "";
        Services::Install(options);
        Box("Ground", Vec3(0, -0.5f, 0), Vec3(400, 1, 400));
    }

    static GameObject* Box(const char* name, Vec3 at, Vec3 size, Quat turn = QuatIdentity())
    {
        GameObject* go = GameObject::Create(name);
        go->transform().SetPositionAndRotation(at, turn);
        go->AddComponent<BoxCollider>()->size = size;
        return go;
    }

    // A car-sized body with its origin on the ground, facing +Z; dynamic bodies float (no gravity).
    static GameObject* CarBody(Vec3 at, Quat turn = QuatIdentity(), bool dynamic = false)
    {
        GameObject* car = GameObject::Create("Car");
        car->transform().SetPositionAndRotation(at, turn);
        auto* box = car->AddComponent<BoxCollider>();
        box->center = Vec3(0, 0.9f, 0);
        box->size = Vec3(1.8f, 1.4f, 4.2f);
        if (dynamic) {
            auto* body = car->AddComponent<Rigidbody>();
            body->mass = 1200;
            body->useGravity = false;
        }
        return car;
    }
};
