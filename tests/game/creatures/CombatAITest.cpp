// The fighting creature: who is the main one, the reach it measures, following, stopping and
// attacking, hits, death and the body that stays while a camera sees it.
#include "GameFixture.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavBaker.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/CameraComponent.h"
#include "engine/render/MeshRenderer.h"
#include "game/creatures/AIAttackRelay.h"
#include "game/creatures/AISounds.h"
#include "game/creatures/CombatAI.h"

#include <nlohmann/json.hpp>

namespace {

// Flat navigation ground at y = 0, 250 m across round the origin.
constexpr NavRect kGround{-125, -125, 125, 125};
// The tiles are baked on the first call and shared by the later tests of the same run, so a failed
// bake is reported in the first test that asks for them. The quad reaches 4 m past kGround on each
// side, from -129 to 129, so that the ground does not end right at the border of the baked area.
const NavTileSet& FlatGround()
{
    static const NavTileSet tiles = [] {
        NavGeometry g;
        const float m = 4;
        g.AddQuad({kGround.minX - m, 0, kGround.minZ - m}, {kGround.minX - m, 0, kGround.maxZ + m},
                  {kGround.maxX + m, 0, kGround.maxZ + m}, {kGround.maxX + m, 0, kGround.minZ - m}, NavAreaGround);
        NavTileSet out;
        std::string error;
        EXPECT_TRUE(NavBaker(NavBakeSettings{}).Bake(g, kGround, out, error)) << error;
        return out;
    }();
    return tiles;
}

}  // namespace

// Gravity is off and there is no floor: a creature's body stays exactly where it is put, so the
// reaches at the bounds are exact. Without ground the agents stand where they are.
class CombatAITest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        Physics::gravity = Vec3(0);
        target = GameObject::Create("Target");
    }
    void TearDown() override
    {
        // Gravity is a static value that outlives the test, so it has to be put back here or the
        // tests that run later would have none.
        Physics::gravity = Vec3(0, -9.81f, 0);
        GameTest::TearDown();
    }

    // A creature as the template builds it, facing +Z at the origin, its jaws `jaws` ahead.
    CombatAI* AddCreature(const std::string& name, float jaws = 0, Vec3 at = Vec3(0))
    {
        GameObject* go = GameObject::Create(name);
        // The object stays inactive until each component, field and child below is in place, so
        // that nothing is activated with a part missing.
        go->SetActive(false);
        go->transform().SetPosition(at);
        // Starting from 0 means that a speed of 2.5 read later can only have been set by the
        // creature.
        go->AddComponent<NavAgent>()->speed = 0;
        go->AddComponent<AudioSource>();
        auto* capsule = go->AddComponent<CapsuleCollider>();
        capsule->center = Vec3(0, 0.8f, 0);
        capsule->height = 1.6f;
        go->AddComponent<AISounds>();
        go->AddComponent<Animator>()->controller = Assets::Load<AnimatorController>("Creature");
        auto* ai = go->AddComponent<CombatAI>();
        ai->aiTarget = target;
        GameObject* model = GameObject::Create("Model");
        model->transform().SetParent(&go->transform(), false);
        GameObject* body = GameObject::Create("Body");
        body->transform().SetParent(&model->transform(), false);
        body->transform().SetLocalPosition(Vec3(0, 0.8f, 0));
        std::string error;
        auto* mesh = body->AddComponent<MeshRenderer>();
        // This box is the only thing drawn on the creature, so it is what a camera can see of it.
        // It is 1 high and centred at 0.8, inside the capsule's span from 0 to 1.6.
        EXPECT_TRUE(MeshAsset::FromJson(mesh->mesh, Json::parse(R"({"kind": "box", "size": [1, 1, 2]})"), error))
            << error;
        GameObject* attack = GameObject::Create("attackObject");
        attack->transform().SetParent(&go->transform(), false);
        // The jaws stay at the target's height and on the Z axis, so the reach is a plain
        // difference: jaws at 1 and a target at 5 give 4.
        attack->transform().SetLocalPosition(Vec3(0, 0, jaws));
        go->SetActive(true);
        return ai;
    }
    void TargetAt(float z) { target->transform().SetPosition(Vec3(0, 0, z)); }
    static NavAgent& Agent(CombatAI* ai) { return *ai->GetComponent<NavAgent>(); }
    static float AgentSpeed(CombatAI* ai) { return Agent(ai).speed; }
    static Animator& Anim(CombatAI* ai) { return *ai->gameObject().GetComponentInChildren<Animator>(); }
    // The tests read this as the sign that a creature is active: it is null before activation, and
    // null again once the body of a dead creature has been stripped.
    static Rigidbody* Body(CombatAI* ai) { return ai->GetComponent<Rigidbody>(); }  // added on activation

    GameObject* target = nullptr;
};

// The main creature is the one that holds still while its target is farther than 50.
TEST_F(CombatAITest, ANameHoldingBossMakesTheMainCreature)
{
    // The match is case-sensitive and takes the word anywhere in the name, so "The Bossy One"
    // counts and "BOSS" does not.
    const struct {
        const char* name;
        bool main;
    } cases[] = {{"Boss", true},         {"Forest Boss", true}, {"The Bossy One", true},
                 {"forest boss", false}, {"BOSS", false},       {"Wolf", false}};
    // All of them must be awake before the target moves off. An agent that never woke would also
    // show a speed of 0 and pass for a main creature.
    TargetAt(10);
    std::vector<CombatAI*> creatures;
    for (const auto& c : cases) creatures.push_back(AddCreature(c.name));
    Frames(1);
    for (size_t i = 0; i < creatures.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_TRUE(Body(creatures[i])) << "a target within 50 activates it on its first frame";
    }
    TargetAt(60);
    Frames(2);
    for (size_t i = 0; i < creatures.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(AgentSpeed(creatures[i]), cases[i].main ? 0 : 2.5f);
    }
}

TEST_F(CombatAITest, FirstFrameFindsItsPartsAndActivates)
{
    TargetAt(10);
    CombatAI* ai = AddCreature("Wolf", 1);
    EXPECT_FALSE(Body(ai)) << "not activated before its first frame";
    Frames(1);
    EXPECT_TRUE(Anim(ai).IsInitialized());
    EXPECT_NE(Anim(ai).GetComponent<AIAttackRelay>(), nullptr) << "the animator's object gets a relay";
    ASSERT_TRUE(Body(ai));
    EXPECT_EQ(Body(ai)->mass, 75);
    EXPECT_TRUE(Body(ai)->freezeRotation);
    EXPECT_EQ(AgentSpeed(ai), 2.5f);
    // The integer "a" tells the animator what to show. In these tests it is 2 while following, 3
    // while attacking and 5 once dead.
    EXPECT_EQ(Anim(ai).GetInteger("a"), 2);
    EXPECT_TRUE(ai->IsInvoking("AiMove"));
}

TEST_F(CombatAITest, ReachIsMeasuredWithinPreAttackRangeFromTheJaws)
{
    CombatAI* ai = AddCreature("Wolf", 1);
    TargetAt(5);  // 5 from the creature, 4 from its jaws
    Frames(1);
    EXPECT_EQ(ai->Distance(), 5);
    EXPECT_EQ(ai->DistanceToObstacle(), 4);
    EXPECT_FALSE(ai->CanAttack());

    // The range is compared with the distance from the creature, not from the jaws. At 5 the reach
    // was still measured; at 5.01 it is not, so it stays 4 although the jaws are now 4.01 away.
    TargetAt(5.01f);
    Frames(1);
    EXPECT_FLOAT_EQ(ai->Distance(), 5.01f);
    EXPECT_EQ(ai->DistanceToObstacle(), 4) << "beyond preAttackRange the reach keeps its last value";

    TargetAt(3);  // a reach of exactly 2 from the jaws, though 3 from the creature
    Frames(2);    // measured in one frame, acted on in the next one's physics step
    EXPECT_EQ(ai->DistanceToObstacle(), 2);
    EXPECT_TRUE(ai->CanAttack());
    EXPECT_TRUE(ai->Attacking());
    EXPECT_EQ(Anim(ai).GetInteger("a"), 3);
    // The jaws are now 2.01 away, just over the 2 at which an attack may start. One frame is
    // enough, since only the fresh measure is checked and no action that follows from it.
    TargetAt(3.01f);
    Frames(1);
    EXPECT_FALSE(ai->CanAttack());
}

TEST_F(CombatAITest, StopsWithinStopDistanceAndWalksOnPastItAndAFifth)
{
    CombatAI* ai = AddCreature("Wolf");
    // The order matters, because the same reach gives different speeds depending on what came
    // before. At 0.6 a walking creature walks on, while one that stopped at 0.5 stays stopped, up
    // to 0.7, and sets off again at 0.71. The gap keeps it from switching between the two at the
    // edge.
    const struct {
        float reach, speed;
    } steps[] = {{1.0f, 2.5f}, {0.6f, 2.5f}, {0.5f, 0}, {0.6f, 0}, {0.7f, 0}, {0.71f, 2.5f}, {0.5f, 0}};
    for (const auto& s : steps) {
        TargetAt(s.reach);
        Frames(2);
        EXPECT_EQ(AgentSpeed(ai), s.speed) << "at a reach of " << s.reach;
    }
}

TEST_F(CombatAITest, AttackMomentWritesApplyDamageWithinReachUnlessFlinching)
{
    CombatAI* ai = AddCreature("Wolf");
    TargetAt(2);
    Frames(2);
    ASSERT_TRUE(ai->Attacking());
    {
        LogCapture log;
        Run(0.5);  // the attack clip's event at 0.45 s
        EXPECT_EQ(log.Count("ApplyDamage"), 1);
        EXPECT_EQ(log.Count("attack"), 1) << "the relay's own line";
    }
    // An attack starts at a reach of 2 but still lands up to 2.2, so a target that steps back a
    // little is hit. A flinch cancels the damage at any of these reaches, even at 1.
    const struct {
        float reach;
        bool flinching, writes;
    } cases[] = {{2.2f, false, true}, {2.21f, false, false}, {2.2f, true, false}, {1, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reach);
        TargetAt(c.reach);
        Frames(1);
        ASSERT_EQ(ai->DistanceToObstacle(), c.reach);
        // The attack is started by hand because at 2.2 and 2.21 the target is too far for the
        // creature to start one itself.
        ai->AIAttack();
        // The hit has to come after the attack starts, so that both states are on together. Two
        // such hits of 1 leave it far from dead.
        if (c.flinching) ai->GetDamage(1);
        ASSERT_TRUE(ai->Attacking());
        ASSERT_EQ(ai->Flinching(), c.flinching);
        LogCapture log;
        // This call ends both the attack and the flinch, whether or not the damage was written.
        ai->AAttack();
        EXPECT_EQ(log.Count("ApplyDamage"), c.writes ? 1 : 0);
        EXPECT_FALSE(ai->Attacking());
        EXPECT_FALSE(ai->Flinching());
    }
}

TEST_F(CombatAITest, AHitItSurvivesSlowsItAndFlinchesOnce)
{
    CombatAI* ai = AddCreature("Wolf");
    TargetAt(20);
    int hits = 0, deaths = 0;
    ai->onHit.AddListener([&] { ++hits; });
    ai->onDie.AddListener([&] { ++deaths; });
    ai->GetDamage(30);
    EXPECT_EQ(ai->aiHealth, 100) << "a hit before activation is ignored";
    Frames(1);

    ai->GetDamage(30);
    EXPECT_EQ(ai->aiHealth, 70);
    // Half of the walking speed of 2.5.
    EXPECT_EQ(AgentSpeed(ai), 1.25f);
    EXPECT_TRUE(ai->Flinching());
    EXPECT_EQ(hits, 1);
    Frames(1);
    EXPECT_EQ(Anim(ai).CurrentState(), "hit");
    EXPECT_EQ(AgentSpeed(ai), 1.25f) << "the follow step waits for the hit reaction";

    // A hit during the reaction still costs health and still raises onHit; only the animation is
    // left alone.
    ai->GetDamage(30);
    EXPECT_EQ(ai->aiHealth, 40);
    EXPECT_FALSE(Anim(ai).Playback().GetTrigger("d")) << "a second hit during the reaction fires no trigger";
    EXPECT_EQ(hits, 2);
    const float into = Anim(ai).Playback().StateTime();
    Frames(1);
    EXPECT_GT(Anim(ai).Playback().StateTime(), into) << "the reaction is not restarted";

    Run(0.5);  // the hit clip's ADamage ends the reaction
    EXPECT_FALSE(ai->Flinching());
    EXPECT_EQ(AgentSpeed(ai), 2.5f);
    EXPECT_EQ(Anim(ai).GetInteger("a"), 2);
    EXPECT_EQ(deaths, 0);
}

TEST_F(CombatAITest, AKillingHitStartsTheDestroySequenceAndLaterHitsAreIgnored)
{
    CombatAI* ai = AddCreature("Wolf");
    TargetAt(20);
    Frames(1);
    int hits = 0, deaths = 0;
    ai->onHit.AddListener([&] { ++hits; });
    ai->onDie.AddListener([&] { ++deaths; });
    ai->GetDamage(100);
    // A killing hit raises onDie alone, never onHit as well.
    EXPECT_EQ(hits, 0);
    EXPECT_EQ(deaths, 1);
    EXPECT_FALSE(ai->Flinching()) << "no hit reaction";
    EXPECT_EQ(Anim(ai).GetInteger("a"), 5);
    EXPECT_EQ(ai->gameObject().layer, 2);
    EXPECT_FALSE(Agent(ai).Enabled());
    ai->GetDamage(100);
    EXPECT_EQ(ai->aiHealth, 0);
    EXPECT_EQ(deaths, 1);
    Frames(1);
    EXPECT_EQ(Anim(ai).CurrentState(), "dead");
    ai->SetAnimation(CreatureAnimation::Walk);
    EXPECT_EQ(Anim(ai).GetInteger("a"), 5) << "once dead every request shows 5";
    // The move loop ticks ten times a second, so 0.2 s is sure to take in a tick.
    Run(0.2);
    EXPECT_FALSE(ai->IsInvoking("AiMove")) << "the move loop ends at its next tick";
}

TEST_F(CombatAITest, TheBodyStaysWhileACameraSeesItAndGoesAtTheNextCheck)
{
    GameObject* eye = GameObject::Create("Camera");
    eye->AddComponent<CameraComponent>();
    eye->transform().SetPosition(Vec3(0, 1, -10));  // looking along +Z at the creature
    CombatAI* ai = AddCreature("Wolf");
    // The Ref turns false when the object is destroyed. The plain pointer `ai` does not, so it may
    // be used only while `body` still holds.
    Ref<GameObject> body = &ai->gameObject();
    TargetAt(20);
    Frames(1);
    ai->GetDamage(100);
    Run(2.6);  // the first check, at 2.5 s, sees it
    ASSERT_TRUE(body);
    EXPECT_FALSE(Body(ai)) << "the rigid body is gone";
    EXPECT_FALSE(ai->GetComponent<CapsuleCollider>()->Enabled());
    Run(1.6);  // 4.2 s: checks at 3.5 still saw it
    ASSERT_TRUE(body);
    eye->transform().SetRotation(QuatEuler(0, 180, 0));  // looks away
    Run(0.2);
    EXPECT_TRUE(body) << "kept until the next check";
    Run(0.2);  // past the check at 4.5 s
    EXPECT_FALSE(body);
}

// A target over 50 away on the first frame is waited for where the creature stands; once it comes
// within 50 the creature wakes and follows.
TEST_F(CombatAITest, AFarTargetIsWaitedForWhereTheCreatureStands)
{
    // Without ground the agent could not move at all, and keeping its spot would prove nothing.
    ASSERT_NE(Navigation::Mesh().AddTiles(FlatGround()), 0);
    // This is past 100 as well, yet Despawned stays false below: a creature that has not woken yet
    // only waits.
    TargetAt(110);
    CombatAI* bear = AddCreature("Brown Bear");
    Run(3);
    EXPECT_FALSE(Body(bear));
    EXPECT_FALSE(bear->Despawned());
    EXPECT_FALSE(bear->IsInvoking("AiMove"));
    EXPECT_NEAR(glm::length(bear->transform().Position()), 0, 0.01f) << "it keeps its spot";

    TargetAt(45);
    Run(0.6);
    EXPECT_TRUE(Body(bear));
    Run(1);
    EXPECT_GT(bear->transform().Position().z, 1) << "follows once woken";
}

TEST_F(CombatAITest, TheMainCreatureWaitsForAFarTargetWithItsMoveLoopRunning)
{
    ASSERT_NE(Navigation::Mesh().AddTiles(FlatGround()), 0);
    // Both stand 5 to the side, about 45.3 from the target, so both wake on the first frame.
    TargetAt(45);
    CombatAI* boss = AddCreature("Forest Boss", 0, Vec3(-5, 0, 0));
    CombatAI* wolf = AddCreature("Wolf", 0, Vec3(5, 0, 0));
    Frames(1);
    ASSERT_TRUE(Body(boss) && Body(wolf));
    TargetAt(60);
    const float bossAt = boss->transform().Position().z;
    Run(2);
    EXPECT_NEAR(boss->transform().Position().z, bossAt, 0.05f);
    EXPECT_EQ(AgentSpeed(boss), 0);
    EXPECT_TRUE(boss->IsInvoking("AiMove"));
    EXPECT_NEAR(Agent(boss).destination().z, 60, 0.5f) << "still steered at the target";
    // At 2.5 a second it could cover 5 in these two seconds; 3 leaves room for it to gather speed.
    EXPECT_GT(wolf->transform().Position().z, 3) << "any other creature follows";

    TargetAt(45);
    Run(1);
    EXPECT_GT(boss->transform().Position().z, bossAt + 1) << "within 50 the main creature follows too";
}

// Too far, the loop ticks once a second without steering; a target back within reach is followed
// again at the next tick, and so is one after the creature is enabled again.
TEST_F(CombatAITest, TooFarTheMoveLoopStopsSteeringUntilTheTargetComesBack)
{
    ASSERT_NE(Navigation::Mesh().AddTiles(FlatGround()), 0);
    // The creature stands at -50, so the distance is exactly 50, which is still near enough to
    // wake it.
    TargetAt(0);
    CombatAI* ai = AddCreature("Wolf", 0, Vec3(0, 0, -50));
    ai->aiSpeed = 0;  // stands, so the distances stay as set
    Frames(1);
    ASSERT_TRUE(Body(ai));
    TargetAt(50);
    Frames(2);
    EXPECT_FALSE(ai->Despawned()) << "exactly 100 is not too far";
    // From -50 this is a distance of 170.
    TargetAt(120);
    Frames(2);
    ASSERT_TRUE(ai->Despawned());
    const float steeredAt = Agent(ai).destination().z;
    // Still too far, at 160, but the target has to move: a renewed destination would then differ
    // from the one noted above.
    TargetAt(110);
    Run(2);
    EXPECT_EQ(Agent(ai).destination().z, steeredAt) << "the ticks while too far renew nothing";
    EXPECT_TRUE(ai->IsInvoking("AiMove")) << "the loop ticks on, once a second";

    TargetAt(40);
    // While too far the loop ticks once a second, so 1.1 s takes in the tick that finds the target
    // 90 away.
    Run(1.1);
    EXPECT_FALSE(ai->Despawned()) << "back within 100";
    EXPECT_NEAR(Agent(ai).destination().z, 40, 0.01f) << "steering again";
    Run(0.25);
    TargetAt(30);
    Run(0.15);
    EXPECT_NEAR(Agent(ai).destination().z, 30, 0.01f) << "ten times a second again";

    TargetAt(120);
    Frames(2);
    ASSERT_TRUE(ai->Despawned());
    // Cleared so that the 2 read below can only come from the activation. No frame runs in
    // between, and the target is still 170 away.
    Anim(ai).SetInteger("a", 0);
    ai->gameObject().SetActive(false);
    ai->gameObject().SetActive(true);
    EXPECT_FALSE(ai->Despawned());
    EXPECT_EQ(Anim(ai).GetInteger("a"), 2) << "the follow step ran again with nothing applied yet";
}

// The game's own forest boss: a main creature whose clip events reach it and its voice.
TEST_F(CombatAITest, TheBossTemplateBitesFlinchesAndFallsByItsOwnClips)
{
    UseGameAssets();
    GameObject* t = Resources::LoadTemplate("CreatureBoss");
    ASSERT_NE(t, nullptr);
    GameObject* go = Engine::Instantiate(*t, Vec3(0), QuatIdentity());
    auto* ai = go->GetComponent<CombatAI>();
    ai->SetTarget(target);
    TargetAt(2.6f);  // within reach of the jaws
    Frames(1);
    EXPECT_NE(go->name.find("Boss"), std::string::npos) << "a main creature";
    // The height counts too: 0.85 up and 1 ahead give about 1.31, within the 2 needed to attack.
    EXPECT_NEAR(ai->DistanceToObstacle(), glm::distance(Vec3(0, 0.85f, 1.6f), Vec3(0, 0, 2.6f)), 1e-4f)
        << "reach is measured from its child attackObject";
    {
        LogCapture log;
        Run(1.5);
        EXPECT_GE(log.Count("ApplyDamage"), 1) << "the attack clip's event";
    }
    ai->GetDamage(30);
    Frames(1);
    EXPECT_EQ(Anim(ai).CurrentState(), "hit");
    Run(0.7);
    EXPECT_FALSE(ai->Flinching()) << "the hit clip's event ends the reaction";
    ai->GetDamage(1000);
    Run(0.5);
    EXPECT_EQ(Anim(ai).CurrentState(), "dead");
    Ref<GameObject> body = go;
    // With the 0.5 s above this makes 2.6 s since death, just past the first check at 2.5 s.
    Run(2.1);
    EXPECT_FALSE(body) << "no camera sees it: gone at the first check";
}
