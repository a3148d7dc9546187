// House zones swap the player's footstep clips and volume; the player template walks as a whole.
#include "PlayerFixture.h"

#include "game/player/FootstepZone.h"

namespace {
// Makes a trigger box that the player can walk through. Its forest clips, 3 and 4, differ from
// clips 1 and 2 in the player's first slots, so a swap on leaving can be told from the clips never
// having changed.
FootstepZone* AddZone(Vec3 position, Vec3 size)
{
    BoxCollider* box = AddBox("House", position, size);
    box->isTrigger = true;
    auto* zone = box->gameObject().AddComponent<FootstepZone>();
    zone->houseFootsteps = {Clip("footstep_house_1"), Clip("footstep_house_2")};
    zone->forestFootsteps = {Clip("footstep_forest_3"), Clip("footstep_forest_4")};
    return zone;
}
// Reads the first two slots without a size check, so the controller needs at least two clips.
std::string Slots(const FpsController* fc)
{
    return fc->m_FootstepSounds[0]->name + " " + fc->m_FootstepSounds[1]->name;
}
}  // namespace

// Entering raises the volume and swaps the clips for the player only, while any collider that
// leaves lowers the volume. The zone spans z = 7 to 13 and the player starts outside it. Bodies
// are moved by position and the stick stays at rest, so no footstep reorders the slots being
// compared.
TEST_F(PlayerTest, AHouseZoneGivesHouseStepsInsideAndAnyLeavingColliderQuietensThem)
{
    AddFloor();
    AddZone(Vec3(0, 1, 10), Vec3(6, 3, 6));
    FpsController* fc = AddPlayer({.footsteps = {"footstep_forest_1", "footstep_forest_2", "footstep_forest_3"}});
    Run(0.3);
    EXPECT_EQ(Emitter(fc).volume, 0.05f) << "the emitter's own volume until a zone is met";

    // Something else wandering through (a creature: a kinematic body, untagged).
    BoxCollider* creature = AddBox("Creature", Vec3(2, 0.6f, 10), Vec3(0.6f, 1, 1));
    creature->gameObject().AddComponent<Rigidbody>()->isKinematic = true;

    // The steps build on each other. When the creature leaves, the volume falls from 0.15 to 0.05
    // though the player is still inside with house clips; the last step then finds it at 0.05 and
    // shows only the swap back.
    struct Step {
        const char* what;
        std::function<void()> act;
        float volume;
        const char* slots;
    } steps[] = {
        {"a creature inside does nothing", [] {}, 0.05f, nullptr},
        {"the player walks in", [&] { fc->transform().SetPosition(Vec3(0, 1.1f, 10)); }, 0.15f,
         "footstep_house_1 footstep_house_2"},
        {"the creature leaves", [&] { creature->transform().SetPosition(Vec3(20, 0.6f, 10)); }, 0.05f,
         "footstep_house_1 footstep_house_2"},
        {"the player leaves", [&] { fc->transform().SetPosition(Vec3(0, 1.1f, 0)); }, 0.05f,
         "footstep_forest_3 footstep_forest_4"},
    };
    // Stands in for the expected slots where a step gives none, which is the case before the
    // player has entered.
    const std::string before = Slots(fc);
    for (const Step& s : steps) {
        s.act();
        Run(0.1);
        EXPECT_FLOAT_EQ(Emitter(fc).volume, s.volume) << s.what;
        EXPECT_EQ(Slots(fc), s.slots ? s.slots : before) << s.what;
    }
    EXPECT_EQ(fc->m_FootstepSounds[2]->name, "footstep_forest_3") << "slots past 1 are the controller's own";
}

// One slot meets a list of one house clip and a list of two forest clips, so copying has to stop
// at the shorter side. The slot count stays 1, and after leaving the slot holds the first forest
// clip.
TEST_F(PlayerTest, ShortClipListsOnEitherSideNeverBreakTheSteps)
{
    AddFloor();
    FootstepZone* zone = AddZone(Vec3(0, 1, 0), Vec3(6, 3, 6));
    zone->houseFootsteps = {Clip("footstep_house_3")};
    FpsController* fc = AddPlayer({.footsteps = {"footstep_forest_1"}});
    Stick(0, 1);
    // At 3.5 units a second this covers about 10 units, well past the zone's edge at z = 3.
    Run(3);  // in, steps, out, steps
    EXPECT_EQ(fc->m_FootstepSounds.size(), 1u);
    EXPECT_EQ(fc->m_FootstepSounds[0]->name, "footstep_forest_3");
    EXPECT_GT(fc->StepCycle(), 10);
}

// Checks the real template as it is assembled, not the hand-built player of the other tests: no
// errors logged, grounded, camera beneath it, and registered as the controller.
TEST_F(PlayerTest, ThePlayerTemplateStandsWalksOnTheStickAndLooksThroughItsCamera)
{
    UseGameAssets();
    AddFloor();
    GameObject* tpl = Resources::LoadTemplate("Player");
    ASSERT_NE(tpl, nullptr);
    LogCapture log;
    GameObject* player =
        Instantiate(*tpl, Vec3(0, 0, 0), QuatEuler(0, 90, 0));  // feet on the ground, as spawn spots stand
    Run(0.5);
    for (const auto& [level, line] : log.Lines()) EXPECT_NE(level, LogLevel::Error) << line;
    EXPECT_EQ(player->tag, "Player");
    ASSERT_NE(player->GetComponent<CharacterController>(), nullptr);
    EXPECT_TRUE(player->GetComponent<CharacterController>()->isGrounded());
    CameraComponent* camera = CameraComponent::main();
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->transform().IsChildOf(&player->transform()));
    EXPECT_EQ(FpsController::fpsController(), player->GetComponent<FpsController>());

    // The body was turned by 90 degrees, so pushing forward must give speed along +X; a walk that
    // ignored the heading would go along +Z.
    Stick(0, 1);  // the world's stick, facing +X
    Run(1);
    const Vec3 v = player->GetComponent<CharacterController>()->velocity();
    EXPECT_GE(HorizontalSpeed(v), 3.f);
    EXPECT_LE(HorizontalSpeed(v), 4.f);
    EXPECT_GT(v.x, 3.f);
    Stick(0, 0);

    Controls::SetAxisOverride("MouseX", -30);  // the look pad turns the body
    // Read before any frame has run with the override, so the whole turn counts.
    const float heading = player->transform().Heading();
    Run(0.2);
    Controls::ClearAxisOverride("MouseX");
    EXPECT_LT(player->transform().Heading(), heading - 5);
}
