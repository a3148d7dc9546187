// Picking: the screen band, the active mushroom, the take and its sound, record and count, the hand.
#include "MushroomFixture.h"

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "game/hud/GuiManager.h"
#include "game/saved/GameSaver.h"

#include <climits>

namespace {
GameObject* ActiveMushroom()  // the object of the world's active mushroom, or nullptr
{
    Mushroom* m = WorldContext::Get<Mushroom>();
    return m ? &m->gameObject() : nullptr;
}

// Before each test this builds the whole picking rig: the take button with its input and labels, a
// player carrying the controller, and a hand under the camera. Tests place a mushroom with Ahead,
// work the button through Press, let frames pass, and read the result from the components kept in
// the fields below.
class TakeTest : public MushroomTest {
protected:
    void SetUp() override
    {
        MushroomTest::SetUp();
        GameObject* canvas = GameObject::Create("Controls");
        canvas->AddComponent<Canvas>();
        GameObject* button = GameObject::Create("btnTake");
        button->transform().SetParent(&canvas->transform(), false);
        button->AddComponent<RectTransform>()->size = Vec2(200, 200);
        button->AddComponent<CanvasGroup>();
        take = button->AddComponent<ControlButton>();
        // The same key that Press sets through Controls, so a test drives the button by keyboard
        // and needs no pointer position.
        take->key = "e";
        GameObject* inputObject = GameObject::Create("InputManager");
        input = inputObject->AddComponent<InputManager>();
        input->btnTake = take;

        GameObject* hudObject = GameObject::Create("Hud");
        gui = hudObject->AddComponent<GuiManager>();
        GameObject* count = GameObject::Create("labelMushrooms");
        gui->labelMushrooms = count->AddComponent<Label>();
        gui->addLabel = GameObject::Create("addLabel");
        // Both labels start hidden, so finding one active after a take means that the take showed
        // it.
        gui->addLabel->SetActive(false);
        gui->poisonLabel = GameObject::Create("poisonLabel");
        gui->poisonLabel->SetActive(false);

        player = AddStandingPlayer({0, kGroundY, 0});
        controller = player->gameObject().AddComponent<FpsMushroomController>();
        // Three different clips, so that Heard can tell by name which answer was played: yes, no
        // or grab.
        controller->yesClip = Clip("footstep_forest_2");
        controller->noClip = Clip("land");
        controller->grabClip = Clip("footstep_forest_1");

        GameObject* handObject = GameObject::Create("Hand");
        // A child of the camera: every hand position in these tests is relative to the view, not
        // to the world.
        handObject->transform().SetParent(&CameraOf(player), false);
        handObject->transform().SetLocalPosition({0.15f, -0.05f, -0.6f});
        handMesh = handObject->AddComponent<MeshRenderer>();
        hand = handObject->AddComponent<PlayerHand>();
        // Seven hidden models at indices 0 to 6. ShowHand takes such an index, so the list has to
        // be filled before a take shows the hand.
        for (int k = 0; k < 7; ++k) {
            GameObject* model = GameObject::Create("Model " + std::to_string(k));
            model->transform().SetParent(&handObject->transform(), false);
            model->SetActive(false);
            hand->mushroomList.emplace_back(model);
        }
        Frames(2);  // first frames: the camera set-up, the button dead
    }

    // A pooled mushroom of the given template, straight ahead of the camera at eye level, 0.6 m off
    // the player: inside its 1 m trigger volume.
    GameObject* Ahead(const std::string& name, float right = 0, float up = 0)
    {
        // Right follows the camera while up follows the world. With both at 0 the spot is 0.6 m
        // along the view; 0.3 to the right puts a second mushroom beside the first with the player
        // still inside both volumes.
        const Transform& cam = CameraOf(player);
        const Vec3 at = cam.Position() + cam.Forward() * 0.6f + cam.Right() * right + Vec3(0, up, 0);
        return SpawnManager::Spawn(name, at).object.Get();
    }
    // The frame after the key change is what lets the button see it. Setting the key down and up
    // without a frame between would show no press at all.
    void Press(bool down)
    {
        Controls::SetKey("e", down);
        Frames(1);
    }
    // The take comes with the release, so both halves are needed.
    void PressAndRelease()
    {
        Press(true);
        Press(false);
    }
    std::string Heard() const
    {
        ClipRef c = Audio::Server().LastOneShot(Source());
        return c ? c->name : "";
    }
    // The source sits on a direct child of the player that is known here only by its name. Without
    // such a child the result is 0.
    int Source() const
    {
        for (int i = 0; i < player->transform().ChildCount(); ++i) {
            GameObject& go = player->transform().GetChild(i)->gameObject();
            if (go.name == "MushroomSounds") return go.GetComponent<AudioSource>()->SourceId();
        }
        return 0;
    }

    ControlButton* take = nullptr;
    InputManager* input = nullptr;
    GuiManager* gui = nullptr;
    FpsController* player = nullptr;
    FpsMushroomController* controller = nullptr;
    PlayerHand* hand = nullptr;
    MeshRenderer* handMesh = nullptr;
};
}  // namespace

// The active slot and checkS are set by hand here, so no trigger volume takes part and the place
// on the screen alone decides whether the button lives.
TEST_F(TakeTest, TheButtonStartsDeadAndLivesOnlyInTheMiddleBandOfTheView)
{
    EXPECT_FALSE(take->live);
    EXPECT_FALSE(controller->enableTake);
    EXPECT_FLOAT_EQ(take->GetComponent<CanvasGroup>()->alpha, 0.5f);
    CameraComponent* cam = CameraComponent::main();
    const float w = float(cam->pixelWidth()), h = float(cam->pixelHeight());
    ASSERT_GT(w, 0);
    struct Case {
        const char* where;
        Vec3 screen;  // pixels, depth in front
        bool live;
    };
    // Points are fractions of the view, so the rows hold at any resolution. Height counts from the
    // bottom: 0.14 of it is dead and 0.16 live, while 1.3, above the view, is still live. The
    // sides are cut alike, at 0.14 and 0.86 of the width.
    const Case cases[] = {
        {"the middle", {0.5f * w, 0.5f * h, 3}, true},
        {"the bottom 15 %", {0.5f * w, 0.14f * h, 3}, false},
        {"just above the bottom band", {0.5f * w, 0.16f * h, 3}, true},
        {"the left 15 %", {0.14f * w, 0.5f * h, 3}, false},
        {"the right 15 %", {0.86f * w, 0.5f * h, 3}, false},
        {"the top edge", {0.5f * w, h, 3}, true},
        {"above the top edge", {0.5f * w, 1.3f * h, 3}, true},
        {"behind the camera", {0.5f * w, 0.5f * h, -3}, false},
    };
    GameObject* m = SpawnManager::Spawn("Bilyak", Vec3(0)).object.Get();
    WorldContext::Set<Mushroom>(m->GetComponent<Mushroom>());
    controller->checkS = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        Tweens::Cancel(&controller->gameObject());  // the zoom: the test runs with the view as it stands
        // A live row starts narrowing the view, and the world point worked out below lands on its
        // pixel only under the angle it was computed with, so each row begins at 60 again.
        cam->fieldOfView = 60;
        Vec3 s = c.screen;
        Vec3 world;
        if (s.z > 0) world = cam->ScreenToWorldPoint(s);
        else {  // mirrored through the camera
            // The point is taken at depth 3 and reflected: twice the camera position minus the
            // point lies equally far on the other side, at depth -3.
            world = cam->ScreenToWorldPoint({s.x, s.y, -s.z});
            world = 2.0f * cam->transform().Position() - world;
        }
        m->transform().SetPosition(world);
        Frames(1);
        EXPECT_EQ(take->live, c.live);
        EXPECT_EQ(controller->enableTake, c.live);
    }
    // Live: the view narrows to 45 and the button pulses; dead again: 60, scale 1, half alpha.
    m->transform().SetPosition(cam->ScreenToWorldPoint({0.5f * w, 0.5f * h, 3}));
    Run(0.5);
    EXPECT_NEAR(cam->fieldOfView, 45, 1e-3f);
    EXPECT_FLOAT_EQ(take->GetComponent<CanvasGroup>()->alpha, 1);
    // The pulse is caught somewhere in its swing, so only a bound on the scale can be checked.
    EXPECT_LT(take->transform().LocalScale().x, 0.99f);
    // The point is placed while the angle is 45, and widening to 60 draws it towards the middle:
    // 0.7 of the height below centre shrinks by tan 22.5 / tan 30, about 0.72, to 0.5. It ends
    // near the bottom edge, still dead. A point at 0.1 would come up to about 0.21, turn live and
    // start the zoom again.
    m->transform().SetPosition(cam->ScreenToWorldPoint({0.5f * w, -0.2f * h, 3}));  // below the band at 60 too
    Run(0.5);
    EXPECT_NEAR(cam->fieldOfView, 60, 1e-3f);
    EXPECT_FLOAT_EQ(take->transform().LocalScale().x, 1);
    EXPECT_FLOAT_EQ(take->GetComponent<CanvasGroup>()->alpha, 0.5f);
}

// The world has one active slot. The volume entered last owns it, and leaving any volume empties
// it, even when the player still stands in the one that owned it.
TEST_F(TakeTest, EnteringAnotherVolumeMovesTheActiveSlotAndLeavingAnyClearsIt)
{
    GameObject* a = Ahead("Bilyak");
    Frames(3);
    ASSERT_EQ(ActiveMushroom(), a);
    EXPECT_TRUE(take->live);
    GameObject* b = Ahead("Lisichka", 0.3f);
    Frames(3);
    EXPECT_EQ(ActiveMushroom(), b);
    a->transform().SetPosition({50, kGroundY, 50});  // the player is out of a's volume
    Frames(3);
    EXPECT_EQ(WorldContext::Get<Mushroom>(), nullptr);
    EXPECT_FALSE(take->live);
    Run(1);
    EXPECT_FALSE(take->live) << "b counts again only after its volume is entered anew";
    // Moving b out and back gives the physics a fresh entry to report; standing inside it is not
    // enough.
    b->transform().SetPosition({60, kGroundY, 60});
    Frames(3);
    b->transform().SetPosition(CameraOf(player).Position() + CameraOf(player).Forward() * 0.6f);
    Frames(3);
    EXPECT_EQ(ActiveMushroom(), b);
    EXPECT_TRUE(take->live);
}

TEST_F(TakeTest, ATakeSoundsRecordsCountsShowsTheHandAndReturnsTheMushroom)
{
    struct Case {
        const char* what;
        std::string name;
        int scores;
        int countBefore;
        bool pickedBefore;
        std::string heard;  // "" for a random choice of yes or grab
        int countAfter;
    };
    // Scores are added to the count and the sum is held to 0..kMaxMushrooms: 4 and -2 give 2. In
    // the last two rows INT_MAX on top of 5 would overflow a plain int sum, and INT_MIN must end
    // at 0.
    const Case cases[] = {
        {"first edible pick with a count of 0", "Bilyak", 1, 0, false, "footstep_forest_2", 1},
        {"poisonous", "Muhomor", 0, 4, false, "land", 4},
        {"edible with a count", "Lisichka", 1, 4, true, "", 5},
        {"negative score counts as edible and lowers the count", "Odd", -2, 4, true, "", 2},
        // the count is held to its limit whatever a take adds or takes away
        {"a pick at the limit", "Bilyak", 1, FpsMushroomController::kMaxMushrooms, true, "",
         FpsMushroomController::kMaxMushrooms},
        {"a score past the limit", "Huge", INT_MAX, 5, true, "", FpsMushroomController::kMaxMushrooms},
        {"a score below nothing", "Sink", INT_MIN, 5, true, "", 0},
    };
    AddTemplate("Odd", -2, 3);
    AddTemplate("Huge", INT_MAX, 3);
    AddTemplate("Sink", INT_MIN, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* m = Ahead(c.name);
        const int kind = m->GetComponent<Mushroom>()->mushroomId;
        // Rows share kinds, so each one first sets up its own record: marked as picked, or its key
        // deleted. Otherwise the take of an earlier row would decide whether this one is new.
        GameSaver::playerMushrooms = 0;
        if (c.pickedBefore) GameSaver::SetCheckMushroom(kind);
        else Prefs::DeleteKey("m" + std::to_string(kind));
        // Written straight into the controller, because the stored count is read only in its first
        // frame, which has passed.
        controller->cMushrooms = c.countBefore;
        // The label may still be up from before. A repeated pick does not raise it but need not
        // hide it either, hence the two-part check below.
        const bool labelWasShown = gui->addLabel->ActiveSelf();
        Frames(3);
        ASSERT_TRUE(take->live);
        PressAndRelease();
        EXPECT_EQ(controller->cMushrooms, c.countAfter);
        if (c.heard.empty()) EXPECT_TRUE(Heard() == "footstep_forest_2" || Heard() == "footstep_forest_1") << Heard();
        else EXPECT_EQ(Heard(), c.heard);
        EXPECT_TRUE(GameSaver::GetCheckMushroom(kind));
        EXPECT_EQ(gui->addLabel->ActiveSelf(), !c.pickedBefore || labelWasShown);
        EXPECT_EQ(gui->poisonLabel->ActiveSelf(), c.scores == 0) << "only a take that does not count warns";
        EXPECT_FALSE(take->live);
        EXPECT_TRUE(handMesh->Enabled());
        EXPECT_TRUE(m->ActiveSelf()) << "the mushroom stays a quarter of a second";
        Run(0.4);
        EXPECT_FALSE(m->ActiveSelf());
        EXPECT_FALSE(ObjectPool::IsSpawned(*m));
        EXPECT_EQ(gui->Shown(), c.countAfter);
        Run(3);  // the label and the hand are done
    }
}

// A stored count beyond what the count holds (a damaged store) is held to the limit, with a warning.
TEST_F(TakeTest, AStoredCountPastTheLimitIsHeldToIt)
{
    // One value past each end: INT_MAX becomes the limit and -5 becomes 0.
    for (int stored : {INT_MAX, -5}) {
        GameSaver::playerMushrooms = stored;
        LogCapture log;
        // The fixture's controller has already read its count, so a new one is needed to read this
        // value.
        auto* second = GameObject::Create("Second")->AddComponent<FpsMushroomController>();
        Frames(1);  // its first frame reads the stored count
        EXPECT_EQ(second->cMushrooms, stored < 0 ? 0 : FpsMushroomController::kMaxMushrooms);
        EXPECT_EQ(log.Count("the stored playerMushrooms " + std::to_string(stored) + " is outside 0..999999"), 1);
        Destroy(&second->gameObject());
    }
}

TEST_F(TakeTest, NothingIsTakenByADeadButtonAPressAloneOrAfterTheMushroomWent)
{
    GameObject* m = Ahead("Bilyak");
    // At 0.6 m ahead, 0.55 m down is about 42 degrees below the line of sight, beyond the 30
    // degrees of a 60 degree view. The mushroom is active all the same, as its volume holds the
    // player.
    m->transform().SetPosition(m->transform().Position() + Vec3(0, -0.55f, 0));  // near the feet: below the band
    Frames(3);
    ASSERT_EQ(ActiveMushroom(), m);
    ASSERT_FALSE(take->live);
    PressAndRelease();
    EXPECT_EQ(controller->cMushrooms, 0) << "a dead button";

    m->transform().SetPosition(m->transform().Position() + Vec3(0, 0.55f, 0));
    Frames(3);
    ASSERT_TRUE(take->live);
    Press(true);
    Run(1);
    EXPECT_EQ(controller->cMushrooms, 0) << "pressed, not released";
    // The slot is emptied between press and release, so the release must cope with finding no
    // mushroom.
    WorldContext::Set<Mushroom>(nullptr);  // gone before the release
    Press(false);
    EXPECT_EQ(controller->cMushrooms, 0);
    EXPECT_TRUE(m->ActiveSelf());
}

// The return runs a quarter of a second after the take, and leaving the volume clears the active
// slot meanwhile. The delayed step therefore cannot rely on the slot to know which mushroom to
// return.
TEST_F(TakeTest, LeavingTheVolumeRightAfterATakeStillReturnsTheTakenMushroom)
{
    GameObject* m = Ahead("Bilyak");
    Frames(3);
    PressAndRelease();
    player->transform().SetPosition({30, kGroundY + 1.1f, 30});
    Frames(2);
    EXPECT_EQ(WorldContext::Get<Mushroom>(), nullptr);
    EXPECT_TRUE(m->ActiveSelf());
    Run(0.3);
    EXPECT_FALSE(m->ActiveSelf());
}

TEST_F(TakeTest, TheHandComesUpShowsTheKindThenLeavesAndHides)
{
    const Vec3 start = hand->transform().LocalPosition();
    // A known turn, so that the rotation reached at the end can be compared with it.
    hand->v3 = Vec3(-20, 0, 0);
    hand->ShowHand(5);
    GameObject* model = hand->mushroomList[5].Get();
    EXPECT_TRUE(handMesh->Enabled());
    EXPECT_FALSE(model->ActiveSelf());
    // The checks at 0.46 s and 0.54 s close in on the moment the model appears, about half a
    // second after the call.
    Run(0.46);
    EXPECT_FALSE(model->ActiveSelf());
    Run(0.08);  // 0.54 s
    EXPECT_TRUE(model->ActiveSelf());
    EXPECT_NEAR(hand->transform().LocalPosition().z, hand->z, 0.02f);
    Run(0.9);  // 1.44 s: on its way out, the turn done
    EXPECT_TRUE(handMesh->Enabled());
    // A quaternion and its negative are the same rotation, hence the absolute value. A dot above
    // 0.99999 allows about half a degree of difference.
    EXPECT_GT(std::abs(glm::dot(hand->transform().LocalRotation(), QuatEuler(-20, 0, 0))), 0.99999f);
    Run(0.1);  // 1.54 s
    EXPECT_FALSE(handMesh->Enabled());
    EXPECT_FALSE(model->ActiveSelf());
    EXPECT_NEAR(glm::distance(hand->transform().LocalPosition(), PlayerHand::kAway), 0, 1e-3f);

    // A second take while a sequence runs starts again from the start pose; the first one's later
    // steps still run and may hide the hand early.
    hand->ShowHand(0);
    // Past the half second, so model 0 is already out when the second call comes and has to be put
    // away by it.
    Run(0.6);
    hand->ShowHand(1);
    EXPECT_NEAR(glm::distance(hand->transform().LocalPosition(), start), 0, 1e-4f);
    EXPECT_TRUE(hand->mushroomList[1].Get() == hand->Held());
    EXPECT_FALSE(hand->mushroomList[0]->ActiveSelf());
}
