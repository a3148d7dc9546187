// The first-person controller on the physics world: walking speed for any stick deflection,
// slopes, falling and landing, the step cycle and its footsteps, pushing loose bodies, the head
// bob switch and a broken set-up.
#include "PlayerFixture.h"

#include "game/player/FpsHealth.h"

#include <cmath>

TEST_F(PlayerTest, AnyStickDeflectionWalksAtTheWalkSpeedInItsDirection)
{
    // The lengths run from about 0.07 to 1.41, yet each row expects 3.5 m/s: the deflection gives
    // the direction and nothing else. For (1, 1) that is about 2.47 along each axis.
    struct Case {
        Vec2 stick;
    } cases[] = {{{1, 1}}, {{0, 0.2f}}, {{0, 1}}, {{-0.3f, 0}}, {{0.05f, -0.05f}}};
    AddFloor();
    for (const Case& c : cases) {
        FpsController* fc = AddPlayer();
        Stick(c.stick.x, c.stick.y);
        Run(1);
        const Vec3 v = Capsule(fc).velocity();
        const Vec2 dir = glm::normalize(c.stick);  // the player faces +Z with +X on its right
        EXPECT_NEAR(HorizontalSpeed(v), 3.5f, 0.02f) << "stick " << c.stick.x << ", " << c.stick.y;
        EXPECT_NEAR(v.x / 3.5f, dir.x, 0.01f);
        EXPECT_NEAR(v.z / 3.5f, dir.y, 0.01f);
        // All players read the same stick, so the old one goes at once; left alive it would walk
        // along with the next row's player and get in its way.
        Engine::DestroyImmediate(&fc->gameObject());
    }
}

TEST_F(PlayerTest, UpAndDownASlopeTheWalkFollowsTheSlopeAtFullSpeed)
{
    const float slope = 20;
    AddFloor();
    // A long ramp rising along +Z, its top surface through (0, 4, 0).
    const Quat tilt = QuatEuler(-slope, 0, 0);
    // The box centre lies half the thickness below the surface along the tilted normal, not
    // straight down. Its height is 4 - 0.5 cos 20, about 3.53, which brings the top face through
    // (0, 4, 0).
    AddBox("Ramp", Vec3(0, 4, 0) - tilt * Vec3(0, 0.5f, 0), Vec3(10, 1, 60), tilt);
    struct Case {
        float forward;
    } cases[] = {{1}, {-1}};
    for (const Case& c : cases) {
        FpsController* fc = AddPlayer({.position = Vec3(0, 5.2f, 0)});
        Stick(0, c.forward);
        Run(1.5);
        const Vec3 v = Capsule(fc).velocity();
        ASSERT_TRUE(Capsule(fc).isGrounded());
        // The full length of the velocity is measured. On 20 degrees the horizontal part alone is
        // only about 3.29.
        EXPECT_NEAR(glm::length(v), 3.5f, 0.1f) << "along the slope, going " << c.forward;
        // Multiplying by the direction turns the descent positive too, so both rows expect the
        // same +20 degrees.
        EXPECT_NEAR(std::atan2(c.forward * v.y, HorizontalSpeed(v)) * 180 / 3.14159265f, slope, 1.5f);
        Engine::DestroyImmediate(&fc->gameObject());
    }
}

TEST_F(PlayerTest, WalkingOffAnEdgeFallsFromRestAndLandsWithTheThudAndAQuietHalfStep)
{
    AddFloor();
    AddBox("Ledge", Vec3(0, 1.5f, 0), Vec3(10, 3, 10));  // top at 3, edge at z = 5
    FpsController* fc = AddPlayer({.position = Vec3(0, 4.1f, 3)});
    // The dip gets a known size and time here, which the camera checks at the end depend on.
    fc->m_JumpBob.BobDuration = 0.2f;
    fc->m_JumpBob.BobAmount = 0.1f;
    Run(0.5);  // settled: the spawn's own landing is over
    ASSERT_TRUE(Capsule(fc).isGrounded());
    const float cameraY = 0.6f;
    Stick(0, 1);

    // The frame counter bounds this loop and, carried on, the one that waits for the landing, so a
    // player that never leaves the ledge or never lands fails an assertion instead of hanging the
    // test.
    int frame = 0;
    while (Capsule(fc).isGrounded() && frame++ < 200) Frames(1);
    ASSERT_FALSE(Capsule(fc).isGrounded());
    // On the ground the controller may press the player down, but that speed must not carry over
    // into the fall; the steps below count from zero.
    EXPECT_LE(Capsule(fc).velocity().y, 0.f);

    // From rest, then gravity x 2 per physics step; the move stays horizontal at full speed.
    const float step = -9.81f * 2 * 0.02f;
    const std::shared_ptr<AudioClip> clipBefore = Emitter(fc).clip;
    float lastNext = fc->NextStep();
    int consumedInAir = 0;
    for (int n = 1; n <= 4; ++n) {
        Frames(1);
        ASSERT_FALSE(Capsule(fc).isGrounded());
        // Each step adds -9.81 x 2 x 0.02 = -0.3924 m/s, so the fourth one reads about -1.57. One
        // frame here is one physics step.
        EXPECT_NEAR(Capsule(fc).velocity().y, step * float(n), 1e-3f) << "physics step " << n << " of the fall";
        EXPECT_NEAR(HorizontalSpeed(Capsule(fc).velocity()), 3.5f, 0.01f);
    }
    while (!Capsule(fc).isGrounded() && frame++ < 400) {
        // A change of NextStep means a step came due. In the air it is used up without a sound,
        // which is why the clip found after the landing must be the thud.
        consumedInAir += fc->NextStep() != lastNext;
        lastNext = fc->NextStep();
        Frames(1);
    }
    ASSERT_TRUE(Capsule(fc).isGrounded());
    EXPECT_GE(consumedInAir, 1) << "the fall is long enough for a step to come due";
    EXPECT_EQ(Emitter(fc).clip, fc->m_LandSound) << "no footstep in the air, then the thud";
    EXPECT_NE(Emitter(fc).clip, clipBefore);
    EXPECT_TRUE(Emitter(fc).isPlaying());

    // No footstep for the next half unit of step cycle; the camera dips and comes back.
    const float landedAt = fc->StepCycle();
    // Landing sets the next step half a unit ahead of the cycle: landed at 12.3, the next footstep
    // is due at 12.8. Without this a footstep could replace the thud at once.
    EXPECT_FLOAT_EQ(fc->NextStep(), landedAt + 0.5f);
    float lowest = cameraY;
    while (fc->StepCycle() <= landedAt + 0.5f) {
        EXPECT_EQ(Emitter(fc).clip, fc->m_LandSound);
        lowest = std::min(lowest, CameraOf(fc).LocalPosition().y);
        Frames(1);
    }
    Frames(1);
    EXPECT_NE(Emitter(fc).clip, fc->m_LandSound) << "the first footstep after the landing";
    // The dip may outlast the wait for the footstep, so the lowest point is followed for 30 more
    // frames, about 0.6 s.
    for (int i = 0; i < 30; ++i) {
        lowest = std::min(lowest, CameraOf(fc).LocalPosition().y);
        Frames(1);
    }
    EXPECT_LT(lowest, cameraY - 0.06f);
    Stick(0, 0);
    Run(0.5);
    EXPECT_NEAR(CameraOf(fc).LocalPosition().y, cameraY, 1e-4f) << "the dip is over";
}

TEST_F(PlayerTest, TheStepCycleStandsStillWithoutInputOnTheGroundAndInTheAir)
{
    struct Case {
        const char* what;
        // From 40 m, one second at double gravity covers about 10 m, so the second row stays in
        // the air throughout.
        Vec3 position;
    } cases[] = {{"standing", Vec3(0, 1.1f, 0)}, {"falling", Vec3(0, 40, 0)}};
    AddFloor();
    for (const Case& c : cases) {
        FpsController* fc = AddPlayer({.position = c.position});
        Stick(0, 0);
        Run(1);
        EXPECT_EQ(fc->StepCycle(), 0) << c.what;
        Engine::DestroyImmediate(&fc->gameObject());
    }
}

TEST_F(PlayerTest, FootstepsNeverRepeatAClipAndTwoClipsAlternate)
{
    struct Case {
        std::vector<std::string> clips;
    } cases[] = {{{"footstep_forest_1", "footstep_forest_2"}},
                 {{"footstep_house_1", "footstep_house_2", "footstep_house_3"}},
                 {{"footstep_forest_1", "footstep_forest_2", "footstep_forest_3", "footstep_forest_4"}}};
    AddFloor();
    for (const Case& c : cases) {
        FpsController* fc = AddPlayer({.footsteps = c.clips});
        // The landing after the spawn also moves NextStep. It has to be over before the first
        // value is read, or it would be counted as a footstep.
        Run(0.3);
        Stick(1, 0);
        std::vector<std::string> played;
        float next = fc->NextStep();
        for (int i = 0; i < 500; ++i) {
            Frames(1);
            // NextStep changes just when a step comes due, so it marks the frames in which a new
            // clip was chosen.
            if (fc->NextStep() == next) continue;
            next = fc->NextStep();
            played.push_back(Emitter(fc).clip->name);
            // With the last clip kept in slot 0, a draw from the other slots cannot repeat it. The
            // order of the list therefore carries meaning and changes during play.
            EXPECT_EQ(fc->m_FootstepSounds[0]->name, played.back()) << "slot 0 holds the clip played last";
        }
        ASSERT_GE(played.size(), 20u);
        std::set<std::string> used(played.begin(), played.end());
        EXPECT_EQ(used.size(), c.clips.size()) << "every clip gets its turn";
        for (size_t i = 1; i < played.size(); ++i) {
            EXPECT_NE(played[i], played[i - 1]) << "step " << i;
            // With two clips, never repeating leaves only strict alternation, so each clip equals
            // the one two steps back.
            if (c.clips.size() == 2 && i >= 2) {
                EXPECT_EQ(played[i], played[i - 2]);
            }
        }
        Engine::DestroyImmediate(&fc->gameObject());
    }
}

// Walking into a loose crate shoves it along; one the player stands on, or a kinematic one,
// stays where it is.
TEST_F(PlayerTest, WalkingIntoALooseCratePushesItButNotOneStoodOnOrAKinematicOne)
{
    // The crate is 1 m high and stands on the floor, so a player at 1.1 starts beside it and one
    // at 2.2 starts just above its top.
    struct Case {
        const char* what;
        Vec3 crate;
        bool kinematic;
        Vec3 player;
        Vec2 stick;
        bool moves;
    } cases[] = {
        {"head-on", Vec3(0, 0.5f, 3), false, Vec3(0, 1.1f, 0), Vec2(0, 1), true},
        {"kinematic", Vec3(0, 0.5f, 3), true, Vec3(0, 1.1f, 0), Vec2(0, 1), false},
        {"stood on, standing still", Vec3(0, 0.5f, 0), false, Vec3(0, 2.2f, 0), Vec2(0, 0), false},
        {"stood on, walking on it", Vec3(0, 0.5f, 0), false, Vec3(0, 2.2f, -0.3f), Vec2(0, 0.2f), false},
    };
    AddFloor();
    for (const Case& c : cases) {
        BoxCollider* crate = AddBox("Crate", c.crate, Vec3(1.5f, 1, 1.5f));
        auto* body = crate->gameObject().AddComponent<Rigidbody>();
        body->mass = 2;
        body->isKinematic = c.kinematic;
        FpsController* fc = AddPlayer({.position = c.player});
        // Both bodies settle before the start position is read, so the sinking of the crate under
        // its load is not taken for a push.
        Run(0.3);
        const Vec3 start = crate->transform().Position();
        Stick(c.stick.x, c.stick.y);
        // The rows that walk at the crate get 2 s to reach its near face at z = 2.25. On top, even
        // a stick of 0.2 walks at full speed, so 0.4 s keeps that walk to 1.4 m at most.
        Run(c.stick.y > 0.5f ? 2 : 0.4);
        const Vec3 moved = crate->transform().Position() - start;
        if (c.moves) {
            EXPECT_GT(moved.z, 1.f) << c.what;
            EXPECT_LT(std::abs(moved.x), 0.2f) << c.what;
        } else {
            EXPECT_LT(glm::length(moved), 0.01f) << c.what;
        }
        Stick(0, 0);
        Engine::DestroyImmediate(&fc->gameObject());
        Engine::DestroyImmediate(&crate->gameObject());
    }
}

TEST_F(PlayerTest, WithoutHeadBobTheCameraNeverMovesRelativeToThePlayer)
{
    // The row with the bob on is the control: the same walk does move the camera there, so the
    // zero in the other row comes from the switch and not from a walk without effect.
    struct Case {
        bool headBob;
    } cases[] = {{false}, {true}};
    AddFloor();
    AddBox("Ledge", Vec3(0, 0.5f, 0), Vec3(4, 1, 4));
    for (const Case& c : cases) {
        FpsController* fc = AddPlayer({.position = Vec3(0, 2.1f, 0), .headBob = c.headBob});
        fc->m_JumpBob.BobDuration = 0.2f;
        fc->m_JumpBob.BobAmount = 0.1f;
        Stick(0.6f, 0.8f);  // walks about and off the ledge
        float farthest = 0;
        // A hundred frames are about 2 s, or 7 m of walking, while the ledge ends 2 m from its
        // middle, so the fall and the landing fall within the measurement.
        for (int i = 0; i < 100; ++i) {
            Frames(1);
            farthest = std::max(farthest, glm::length(CameraOf(fc).LocalPosition() - Vec3(0, 0.6f, 0)));
        }
        if (c.headBob) {
            EXPECT_GT(farthest, 0.05f);
        } else {
            EXPECT_EQ(farthest, 0) << "no bob and no landing dip";
        }
        Stick(0, 0);
        Engine::DestroyImmediate(&fc->gameObject());
    }
}

TEST_F(PlayerTest, AMissingCameraOrKickCurveIsReportedOnceAndThePlayerStaysPut)
{
    // Each row leaves out one part only, so each message is tied to its own cause.
    struct Case {
        PlayerSetup setup;
        const char* message;
    } cases[] = {{{.camera = false}, "no main camera"}, {{.curve = false}, FovKick::kNoCurve}};
    AddFloor();
    for (const Case& c : cases) {
        // Capturing begins before the player is created, so a report made during its set-up is
        // counted as well.
        LogCapture log;
        FpsController* fc = AddPlayer(c.setup);
        const Vec3 start = fc->transform().Position();
        // The stick is held for the whole second. A count of 1 after so many frames shows that the
        // report is not repeated, and the unchanged position that the player neither walks nor
        // falls.
        Stick(0, 1);
        Run(1);
        EXPECT_EQ(log.Count(c.message), 1) << c.message;
        EXPECT_NEAR(glm::length(fc->transform().Position() - start), 0, 1e-4f);
        Stick(0, 0);
        Engine::DestroyImmediate(&fc->gameObject());
    }
}

// The property answers from a stored pointer and searches the scene when that is empty or its
// player destroyed. With no player at all it gives nullptr.
TEST_F(PlayerTest, TheControllerPropertyFindsThePlayerAndAddsItsHealth)
{
    EXPECT_EQ(FpsController::fpsController(), nullptr);
    FpsController* first = AddPlayer();
    EXPECT_EQ(FpsController::fpsController(), first);
    EXPECT_EQ(first->gameObject().GetComponents<FpsHealth>().size(), 1u);
    EXPECT_EQ(WorldContext::Get<FpsHealth>(), first->GetComponent<FpsHealth>());

    FpsController* second = AddPlayer();
    EXPECT_EQ(FpsController::fpsController(), second) << "the newest stores itself at creation";
    Engine::DestroyImmediate(&second->gameObject());
    EXPECT_EQ(FpsController::fpsController(), first) << "a destroyed one is replaced by a search";
    // Emptying the slot by hand, with the player still alive, leads to the same search as a
    // destroyed player does.
    WorldContext::Set<FpsController>(nullptr);
    EXPECT_EQ(FpsController::fpsController(), first);
}
