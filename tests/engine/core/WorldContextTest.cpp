// The world context: the slots a component fills as it is made, by its own type and the interfaces
// it declares, the last made holding them, and nothing left of a world once it ends.
#include "engine/core/WorldContext.h"
#include "EngineFixture.h"

namespace {
class Display : public Behaviour {
public:
    virtual int Shown() const = 0;
};

class Hud : public Display {
public:
    int seenInCreate = 0;  // whether OnCreate already found itself in the context
    static void Describe(TypeInfo<Hud>& t) { t.InWorld<Hud, Display>(); }
    int Shown() const override { return 7; }

protected:
    void OnCreate() override { seenInCreate = WorldContext::Get<Hud>() == this; }
};

class Bare : public Behaviour {};
}  // namespace

using WorldContextTest = EngineTest;

TEST_F(WorldContextTest, AComponentFillsItsSlotsAsItIsMadeAndTheLastMadeHoldsThem)
{
    EXPECT_EQ(WorldContext::Get<Hud>(), nullptr);
    Hud* first = GameObject::Create("HUD")->AddComponent<Hud>();
    EXPECT_EQ(WorldContext::Get<Hud>(), first);
    ASSERT_EQ(WorldContext::Get<Display>(), first) << "and the interface it declares";
    EXPECT_EQ(WorldContext::Get<Display>()->Shown(), 7);
    EXPECT_TRUE(first->seenInCreate);
    GameObject::Create("Other")->AddComponent<Bare>();
    EXPECT_EQ(WorldContext::Get<Bare>(), nullptr) << "a type that declares nothing takes no slot";

    Hud* second = Instantiate(first->gameObject())->GetComponent<Hud>();
    EXPECT_EQ(WorldContext::Get<Hud>(), second);
    WorldContext::Forget<Hud>(first);
    EXPECT_EQ(WorldContext::Get<Hud>(), second) << "forgetting another leaves the slot";
    WorldContext::Forget<Hud>(second);
    EXPECT_EQ(WorldContext::Get<Hud>(), nullptr);
    EXPECT_EQ(WorldContext::Get<Display>(), second);

    Destroy(&second->gameObject());
    Frames(1);
    EXPECT_EQ(WorldContext::Get<Display>(), nullptr) << "gone with its object";

    GameObject::Create("HUD")->AddComponent<Hud>();
    EXPECT_EQ(WorldContext::Filled(), 2u);
    Engine::Shutdown();
    EXPECT_EQ(WorldContext::Filled(), 0u) << "nothing of an ended world";
    Engine::Init();
    EXPECT_EQ(WorldContext::Get<Hud>(), nullptr);
}
