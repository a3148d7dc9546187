// The car's models and how its template puts them together: wheels where the car stands on them,
// a body that clears them and a chassis box the wheels carry.
#include "GameFixture.h"

#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshAsset.h"
#include "engine/render/MeshRenderer.h"

#include <nlohmann/json.hpp>

namespace {

constexpr float kWheelRadius = 0.36f;

std::shared_ptr<const MeshData> Model(const std::string& name)
{
    MeshAsset mesh;
    std::string error;
    if (!MeshAsset::FromJson(mesh, Json(name), error)) {
        ADD_FAILURE() << error;
        return nullptr;
    }
    return mesh.data;
}

class CarModels : public GameTest {};

// The car controller spins a wheel's object about its X axis, so the model must be round about X
// and centred on its origin, or it wobbles as it turns.
TEST_F(CarModels, TheWheelIsRoundAboutXAndCentredOnItsOrigin)
{
    UseGameAssets();
    const auto wheel = Model("CarWheel");
    ASSERT_NE(wheel, nullptr);
    const Aabb b = wheel->Bounds();
    EXPECT_NEAR(b.Size().x, 0.25f, 0.03f) << "its width";
    for (float half : {b.max.y, -b.min.y, b.max.z, -b.min.z}) EXPECT_NEAR(half, kWheelRadius, 0.005f);
    EXPECT_NEAR(b.Centre().x, 0, 0.01f);
    float widest = 0;
    for (const Vec3& p : wheel->positions) widest = std::max(widest, std::hypot(p.y, p.z));
    EXPECT_LE(widest, kWheelRadius + 0.005f) << "nothing sticks out of the tread's circle";
    EXPECT_LE(wheel->TriangleCount(), 1200u) << "five of them on every car";
}

// The car's parts stand under its model object, which is drawn between physics steps.
Transform* Part(const GameObject& car, const std::string& name)
{
    Transform* model = car.transform().Find("Model");
    return model ? model->Find(name) : nullptr;
}

TEST_F(CarModels, TheTemplateStandsOnFourWheelsUnderABodyThatClearsThem)
{
    UseGameAssets();
    GameObject* car = Resources::LoadTemplate("Car");
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->GetComponent<MeshRenderer>(), nullptr) << "the models are on the children";

    struct Wheel {
        const char* name;
        Vec3 at;
        bool mirrored;  // the left wheels' outer face turned out to the left
    };
    const Wheel wheels[] = {{"WheelFL", {-0.8f, 0.36f, 1.3f}, true},
                            {"WheelFR", {0.8f, 0.36f, 1.3f}, false},
                            {"WheelRL", {-0.8f, 0.36f, -1.3f}, true},
                            {"WheelRR", {0.8f, 0.36f, -1.3f}, false}};
    for (const Wheel& w : wheels) {
        SCOPED_TRACE(w.name);
        Transform* t = Part(*car, w.name);
        ASSERT_NE(t, nullptr);
        EXPECT_NEAR(glm::distance(t->LocalPosition(), w.at), 0, 1e-5f);
        EXPECT_NEAR(t->LocalPosition().y, kWheelRadius, 1e-5f) << "the tyre touches the ground";
        MeshRenderer* shown = t->gameObject().GetComponentInChildren<MeshRenderer>();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->mesh.data, Model("CarWheel"));
        const Vec3 outward = shown->transform().Rotation() * Vec3(1, 0, 0);
        EXPECT_NEAR(outward.x, w.mirrored ? -1.f : 1.f, 1e-4f) << "the rim's face looks out of the car";
    }

    Transform* bodyObject = Part(*car, "Body");
    ASSERT_NE(bodyObject, nullptr);
    ASSERT_NE(bodyObject->gameObject().GetComponent<MeshRenderer>(), nullptr);
    const auto body = bodyObject->gameObject().GetComponent<MeshRenderer>()->mesh.data;
    ASSERT_EQ(body, Model("CarBody"));
    EXPECT_LE(body->TriangleCount(), 2600u) << "the spare wheel included";
    // No part of the body's surface inside a wheel's room to turn and bounce: the tyre's circle and
    // 5 cm more, across the wheel's width. Points spread over every triangle stand for the surface.
    const auto& v = body->positions;
    for (std::size_t i = 0; i + 2 < body->indices.size(); i += 3) {
        const Vec3 a = v[body->indices[i]], e1 = v[body->indices[i + 1]] - a, e2 = v[body->indices[i + 2]] - a;
        for (int s = 0; s <= 8; ++s)
            for (int t = 0; s + t <= 8; ++t) {
                const Vec3 p = a + e1 * (float(s) / 8) + e2 * (float(t) / 8);
                for (const Wheel& w : wheels) {
                    if (std::fabs(p.x - w.at.x) > 0.14f) continue;
                    ASSERT_GE(std::hypot(p.y - w.at.y, p.z - w.at.z), kWheelRadius + 0.05f)
                        << "the body at (" << p.x << ", " << p.y << ", " << p.z << ") is in " << w.name;
                }
            }
    }

    // The chassis box holds the body between the wheels, clear of the ground so the wheels carry it.
    auto* chassis = car->GetComponent<BoxCollider>();
    ASSERT_NE(chassis, nullptr);
    const float bottom = chassis->center.Get().y - chassis->size.Get().y / 2;
    EXPECT_GE(bottom, 0.3f);
    const Aabb b = body->Bounds();
    EXPECT_NEAR(chassis->center.Get().y + chassis->size.Get().y / 2, b.max.y, 0.05f) << "up to the roof";
    EXPECT_LE(chassis->size.Get().x, b.Size().x);
    EXPECT_GE(chassis->size.Get().x, 2 * (0.8f - 0.125f)) << "as wide as the body between the wheels";
    EXPECT_NEAR(b.Centre().x, 0, 0.01f);
    EXPECT_LE(b.Size().x, 2.05f) << "no wider than the wheels' outer faces and the mirrors";
}

}  // namespace
