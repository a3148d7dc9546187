// The wolf and the hare as their templates build them: every part the creature poses move is there
// under the animated model, the paws stand on the ground, and each animal has its size.
#include "GameFixture.h"

#include "engine/anim/CreaturePose.h"
#include "engine/render/MeshRenderer.h"

namespace {

class CreatureModels : public GameTest {};

TEST_F(CreatureModels, EachStandsOnItsPawsAtItsSizeWithEveryPosedPart)
{
    UseGameAssets();
    const struct {
        const char* name;
        float height;  // the top of its body part (the wolf's neck, the hare's rump), head aside
        float length;  // nose to rump along z, the tail aside
        float tolerance;
    } animals[] = {{"CreatureWolf", 0.9f, 1.36f, 0.06f}, {"CreatureHare", 0.38f, 0.55f, 0.05f}};
    for (const auto& a : animals) {
        SCOPED_TRACE(a.name);
        GameObject* root = Resources::LoadTemplate(a.name);
        ASSERT_NE(root, nullptr);
        Transform* model = root->transform().Find("Model");
        ASSERT_NE(model, nullptr);
        Aabb all, body, noseToRump;
        size_t triangles = 0;
        for (int bone = 0; bone < CreaturePose::BoneCount; ++bone) {
            Transform* part = model->Find(CreaturePose::BoneName(bone));
            ASSERT_NE(part, nullptr) << CreaturePose::BoneName(bone);
            auto* renderer = part->gameObject().GetComponent<MeshRenderer>();
            ASSERT_TRUE(renderer && renderer->mesh.data);
            Aabb b = renderer->mesh.data->Bounds();
            b.min += part->LocalPosition();
            b.max += part->LocalPosition();
            all.Add(b);
            if (bone != CreaturePose::Tail) noseToRump.Add(b);
            if (bone == CreaturePose::Body) body = b;
            triangles += renderer->mesh.data->TriangleCount();
        }
        EXPECT_NEAR(all.min.y, 0, 0.03f) << "the paws stand on the ground";
        EXPECT_NEAR(body.max.y, a.height, a.tolerance);
        EXPECT_NEAR(noseToRump.Size().z, a.length, a.tolerance);
        EXPECT_NEAR(all.Centre().x, 0, 0.01f) << "left and right alike";
        EXPECT_LE(triangles, 3000u) << "six of them about on a phone";
    }
}

}  // namespace
