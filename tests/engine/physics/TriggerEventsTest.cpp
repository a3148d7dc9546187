// Trigger volumes on the object model: enter and exit once each on both objects, overlaps dropped
// without an exit, and game code changing the world while events go out.
#include "PhysicsComponentsFixture.h"

// The zone is 2 wide round x = 5, so it spans 4 to 6. At 3 along x the player is near 4.5 after
// the first run, inside, and near 10.5 after the second, well past the far face.
TEST_F(PhysicsTest, WalkingThroughATriggerEntersAndExitsOnceOnBothObjects)
{
    AddFloor();
    BoxCollider* zone = AddBoxObject("House", Vec3(5, 1, 0), Vec3(2, 2, 4), true);
    auto* zoneLog = zone->gameObject().AddComponent<EventLog>();
    // A second log on the same object, so its counts can be held against those of the enabled one.
    auto* asleep = zone->gameObject().AddComponent<EventLog>();
    asleep->SetEnabled(false);  // trigger messages reach disabled behaviours too
    CharacterController* player = AddPlayer(StandingAt(0, 0), Vec3(3, 0, 0));
    auto* playerLog = player->gameObject().AddComponent<EventLog>();

    Run(1.5);
    EXPECT_EQ(zoneLog->enters, 1);
    EXPECT_EQ(zoneLog->exits, 0) << "still inside at x = " << player->transform().Position().x;
    // Asserted rather than expected because entered[0] is read next, and an empty list has to end
    // the test here.
    ASSERT_EQ(playerLog->enters, 1);
    EXPECT_EQ(playerLog->entered[0].Get(), zone) << "the player's object sees the trigger collider";
    EXPECT_EQ(zoneLog->entered[0].Get(), player) << "the trigger's object sees the controller";
    EXPECT_EQ(zoneLog->playerEnters, 1) << "the tag is read through the Collider argument";
    // The player's own log is handed the zone's collider, which does not carry the player tag.
    EXPECT_EQ(playerLog->playerEnters, 0);

    Run(2);
    // The far face is at 6, so beyond 7 the exit is due and its count can be checked.
    EXPECT_GT(player->transform().Position().x, 7);
    EXPECT_EQ(zoneLog->enters, 1);
    EXPECT_EQ(zoneLog->exits, 1);
    EXPECT_EQ(zoneLog->playerExits, 1);
    EXPECT_EQ(playerLog->exits, 1);
    EXPECT_EQ(asleep->enters, 1);
    EXPECT_EQ(asleep->exits, 1);
}

// Leaving a volume gives an exit, but losing the volume does not. The cases remove it in three
// ways, and where it can come back the player, who has not moved, must be entered again.
TEST_F(PhysicsTest, ATriggerTakenAwayWhileThePlayerIsInsideGivesNoExit)
{
    struct Case {
        const char* name;
        void (*takeAway)(BoxCollider& zone);
        void (*giveBack)(BoxCollider& zone);  // nullptr: gone for good
    };
    const Case cases[] = {
        {"collider disabled", [](BoxCollider& z) { z.SetEnabled(false); }, [](BoxCollider& z) { z.SetEnabled(true); }},
        {"object deactivated", [](BoxCollider& z) { z.gameObject().SetActive(false); },
         [](BoxCollider& z) { z.gameObject().SetActive(true); }},
        {"object destroyed", [](BoxCollider& z) { Destroy(&z.gameObject()); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The engine restarts for each case so that no floor, zone or player of the last one is
        // left. Registration and the physics install are repeated after Init, before the first
        // object is made.
        Engine::Shutdown();
        Engine::Init();
        RegisterPhysicsComponents();
        Physics::Install();
        AddFloor();
        // The zone spans -2 to 2 in x and z, so a player standing at the origin is inside it
        // without walking.
        BoxCollider* zone = AddBoxObject("Zone", Vec3(0, 1, 0), Vec3(4, 2, 4), true);
        CharacterController* player = AddPlayer(StandingAt(0, 0));
        auto* playerLog = player->gameObject().AddComponent<EventLog>();
        // The raw zone pointer dangles once the object is destroyed. The Ref turns false instead,
        // which is what the last case checks.
        Ref<BoxCollider> zoneRef = zone;
        Frames(3);
        ASSERT_EQ(playerLog->enters, 1);

        c.takeAway(*zone);
        // Several frames pass, so a late exit would show up and the destroyed object is really
        // gone.
        Frames(5);
        EXPECT_EQ(playerLog->exits, 0);
        if (!c.giveBack) {
            EXPECT_FALSE(zoneRef);
            continue;
        }
        c.giveBack(*zone);
        Frames(3);
        EXPECT_EQ(playerLog->enters, 2) << "back while the player is still inside: a fresh enter";
        EXPECT_EQ(playerLog->exits, 0);
    }
}

// Takes away every object it sees the moment it sees it, and its own object too.
class Greedy : public Behaviour {
public:
    int seen = 0;

protected:
    void OnTriggerEnter(Collider& other) override
    {
        // Counted before the destroy, since other belongs to the object that goes away on the next
        // line.
        ++seen;
        // Immediate, so the object dies while the event is still being delivered and not at a
        // later point of the frame.
        Engine::DestroyImmediate(&other.gameObject());
    }
};

TEST_F(PhysicsTest, DestroyingObjectsInsideOnTriggerEnterLeavesTheDeliveryStanding)
{
    // Three crates fall into one volume in the same step; the first entry destroys its crate at
    // once, and the volume's second behaviour and the crate's own behaviours must not be reached
    // through a dead object.
    AddFloor();
    BoxCollider* pit = AddBoxObject("Pit", Vec3(0, 1, 0), Vec3(6, 2, 6), true);
    // Greedy is added before the log and so gets each entry first. The zero expected of pitLog
    // below depends on this order.
    auto* greedy = pit->gameObject().AddComponent<Greedy>();
    auto* pitLog = pit->gameObject().AddComponent<EventLog>();
    std::vector<Ref<GameObject>> crates;
    for (int i = 0; i < 3; ++i) {
        // The crates stand at x = -2, 0 and 2, a gap of 1 between them. Their bottoms are at 2.1
        // and the pit's top is at 2, so equal falls bring all three in together.
        BoxCollider* crate = AddBoxObject("Crate", Vec3(float(i * 2 - 2), 2.6f, 0), Vec3(1));
        crate->gameObject().AddComponent<Rigidbody>();
        crate->gameObject().AddComponent<EventLog>();
        crates.push_back(&crate->gameObject());
    }
    Run(1);
    EXPECT_EQ(greedy->seen, 3);
    EXPECT_EQ(pitLog->enters, 0) << "each crate was gone before the second behaviour's turn";
    for (auto& c : crates) EXPECT_FALSE(c);
    // A crate destroyed inside the volume gives no exit, just as a destroyed volume gives none.
    EXPECT_EQ(pitLog->exits, 0);
}

// Throws from every physics event it gets.
class ThrowsOnEvents : public Behaviour {
protected:
    // The three texts differ so that the log lines below show which hook threw.
    void OnTriggerEnter(Collider&) override { throw std::runtime_error("enter"); }
    void OnTriggerExit(Collider&) override { throw std::runtime_error("exit"); }
    void OnControllerHit(const ControllerHit&) override { throw std::runtime_error("hit"); }
};

TEST_F(PhysicsTest, AnEventHookThatThrowsIsLoggedAndTheOthersStillGetTheEvent)
{
    MF_REGISTER(ThrowsOnEvents);
    LogCapture log;
    AddFloor();
    BoxCollider* zone = AddBoxObject("House", Vec3(5, 1, 0), Vec3(2, 2, 4), true);
    // The thrower goes on before the log, here and on the player, so the exception comes before
    // the log's turn.
    zone->gameObject().AddComponent<ThrowsOnEvents>();
    auto* zoneLog = zone->gameObject().AddComponent<EventLog>();
    CharacterController* player = AddPlayer(StandingAt(0, 0), Vec3(3, 0, 0));
    player->gameObject().AddComponent<ThrowsOnEvents>();
    auto* playerLog = player->gameObject().AddComponent<EventLog>();

    // As long as the two runs of the walking test together, enough to go in at one side and out at
    // the other.
    Run(3.5);
    EXPECT_EQ(zoneLog->enters, 1);
    EXPECT_EQ(zoneLog->exits, 1);
    EXPECT_EQ(playerLog->enters, 1);
    EXPECT_FALSE(playerLog->hits.empty());
    EXPECT_EQ(log.Count("OnTriggerEnter of ThrowsOnEvents on \"House\" threw (enter)"), 1);
    EXPECT_EQ(log.Count("OnTriggerExit of ThrowsOnEvents on \"Player\" threw (exit)"), 1);
    // Contact can be reported on many steps, so the number of hits is left open.
    EXPECT_GE(log.Count("OnControllerHit of ThrowsOnEvents on \"Player\" threw (hit)"), 1);
}
