#include "EngineFixture.h"

#include "engine/controls/ControlButton.h"
#include "engine/controls/Controls.h"
#include "engine/controls/MovementStick.h"
#include "engine/controls/TouchPad.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"

// A 1280 x 720 screen (canvas scale 2/3) with a stick on the left, the look pad on the right
// half and a take button in the middle.
class ControlsTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        UiSystem::Install();
        Controls::Install();
        // The layout is 1920 x 1080 reference pixels, and 1280 / 1920 gives the 2/3 that Px has
        // built in. A different size here needs a matching factor there.
        UiSystem::SetScreenSize(1280, 720);
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        stick = Element("stick", canvas, Vec2(150, 750), Vec2(300, 300))->AddComponent<MovementStick>();
        pad = Element("look", canvas, Vec2(960, 0), Vec2(960, 1080))->AddComponent<TouchPad>();
        // Spans x 900 to 1020 and so overlaps the look pad, which begins at 960. Its centre (960,
        // 560), where the tests press, lies on that edge and is expected to reach the button.
        take = Element("take", canvas, Vec2(900, 500), Vec2(120, 120))->AddComponent<ControlButton>();
        take->key = "E";
        take->AddReleaseListener([this] { ++releases; });
    }
    GameObject* Element(const std::string& name, GameObject* parent, Vec2 topLeft, Vec2 size)
    {
        GameObject* go = GameObject::Create(name);
        go->transform().SetParent(&parent->transform(), false);
        go->AddComponent<RectTransform>()->Place(Vec2(0), topLeft, size);
        go->AddComponent<UiImage>()->color.a = 0;  // invisible, still touchable
        return go;
    }
    // Reference pixels to screen pixels.
    static Vec2 Px(Vec2 ref) { return ref * (2.0f / 3.0f); }

    MovementStick* stick = nullptr;
    TouchPad* pad = nullptr;
    ControlButton* take = nullptr;
    int releases = 0;
};

TEST_F(ControlsTest, StickDeflectionFromTouches)
{
    struct Case {
        Vec2 touch;  // reference pixels; the stick's centre is (300, 900), full reach 150
        float h, v;
    };
    // Deflection is the offset from the centre divided by 150, with up positive: (375, 900) is 75
    // to the right and gives 0.5. Beyond full reach the length is limited and the direction kept,
    // so (500, 700), 200 right and 200 up, gives 0.7071 on both axes and not 1 on each.
    for (Case k :
         {Case{{300, 900}, 0, 0}, Case{{375, 900}, 0.5f, 0}, Case{{300, 825}, 0, 0.5f}, Case{{225, 975}, -0.5f, -0.5f},
          Case{{600, 900}, 1, 0}, Case{{500, 700}, 0.70710678f, 0.70710678f}}) {
        UiSystem::PointerDown(3, Px(Vec2(300, 900)));
        UiSystem::PointerMove(3, Px(k.touch));
        Frames(1);
        EXPECT_NEAR(Controls::GetAxis("Horizontal"), k.h, 1e-4) << k.touch.x << "," << k.touch.y;
        EXPECT_NEAR(Controls::GetAxis("Vertical"), k.v, 1e-4) << k.touch.x << "," << k.touch.y;
        UiSystem::PointerUp(3, Px(k.touch));
        Frames(1);
        EXPECT_EQ(Controls::GetAxis("Horizontal"), 0);
    }
    // Dragging off the stick keeps steering it; hiding it reports 0.
    UiSystem::PointerDown(3, Px(Vec2(300, 900)));
    UiSystem::PointerMove(3, Px(Vec2(300, 100)));
    Frames(1);
    EXPECT_NEAR(Controls::GetAxis("Vertical"), 1, 1e-4);
    stick->gameObject().SetActive(false);
    // Read without running a frame, so hiding the stick must clear its axis immediately.
    EXPECT_EQ(Controls::GetAxis("Vertical"), 0);
    stick->gameObject().SetActive(true);
    Frames(1);
    EXPECT_EQ(Controls::GetAxis("Vertical"), 0);  // the press ended when it was hidden
}

TEST_F(ControlsTest, LookPadReportsEachFramesDragAlongsideTheStick)
{
    Time::timeScale = 0.0001f;  // paused: the look still follows the finger frame by frame
    UiSystem::PointerDown(1, Px(Vec2(1500, 500)));
    UiSystem::PointerDown(2, Px(Vec2(300, 900)));
    UiSystem::PointerMove(2, Px(Vec2(375, 900)));
    Frames(1);
    // A press alone is no drag: the first frame must not report a jump to where the finger landed.
    EXPECT_EQ(Controls::GetAxis("MouseX"), 0);
    UiSystem::PointerMove(1, Px(Vec2(1530, 500)));
    UiSystem::PointerMove(1, Px(Vec2(1560, 440)));
    Frames(1);
    // Both moves fall in one frame and add up, 30 + 30 across. The result is in reference pixels,
    // although the pointer itself travelled only 40 screen pixels.
    EXPECT_NEAR(Controls::GetAxis("MouseX"), 60, 1e-3);
    EXPECT_NEAR(Controls::GetAxis("MouseY"), 60, 1e-3);  // dragged up
    EXPECT_NEAR(Controls::GetAxis("Horizontal"), 0.5f, 1e-4);
    Frames(1);
    EXPECT_EQ(Controls::GetAxis("MouseX"), 0);  // no movement this frame
    pad->sensitivity = 0.5f;
    // The lift carries a last movement of its own, from 1560 to 1500. That -60 still counts, and
    // the sensitivity of 0.5 makes it -30.
    UiSystem::PointerUp(1, Px(Vec2(1500, 440)));
    Frames(1);
    EXPECT_NEAR(Controls::GetAxis("MouseX"), -30, 1e-3);
}

TEST_F(ControlsTest, GalleryPadAndKeysFeedTheirOwnAxes)
{
    GameObject* canvas = GameObject::Find("Canvas");
    TouchPad* gallery = Element("galleryTP", canvas, Vec2(0), Vec2(600, 600))->AddComponent<TouchPad>();
    gallery->xAxis = "H";
    gallery->yAxis = "V";
    // With its keys emptied this pad answers to touch alone. The check below that "H" stays 0
    // while Left is held depends on it.
    gallery->keyLeft = gallery->keyRight = gallery->keyUp = gallery->keyDown = "";
    UiSystem::PointerDown(1, Px(Vec2(100, 100)));
    UiSystem::PointerMove(1, Px(Vec2(130, 100)));
    Frames(1);
    EXPECT_NEAR(Controls::GetAxis("H"), 30, 1e-3);
    EXPECT_EQ(Controls::GetAxis("MouseX"), 0);

    Controls::SetKey("d", true);
    Controls::SetKey("Left", true);
    Frames(1, 0.02);
    EXPECT_EQ(Controls::GetAxis("Horizontal"), 1);
    // A held key turns the look at a rate per second, so a frame of 0.02 s gives -12. Left goes to
    // the look pad and "d" to the stick's axis.
    EXPECT_NEAR(Controls::GetAxis("MouseX"), -600 * 0.02f, 1e-3);
    EXPECT_EQ(Controls::GetAxis("H"), 0);
    Controls::ReleaseAllKeys();
    Frames(1);
    EXPECT_EQ(Controls::GetAxis("Horizontal"), 0);
}

TEST_F(ControlsTest, OverridesHoldUntilChanged)
{
    Controls::SetAxisOverride("Vertical", 1);
    UiSystem::PointerDown(1, Px(Vec2(300, 900)));
    // The stick is pulled 150 down, its full reach, and would read -1. The override hides that
    // value but does not stop the stick from tracking it, so -1 shows as soon as the override is
    // cleared.
    UiSystem::PointerMove(1, Px(Vec2(300, 1050)));
    Run(1);
    EXPECT_EQ(Controls::GetAxis("Vertical"), 1);
    Controls::SetAxisOverride("Vertical", -0.25f);
    EXPECT_EQ(Controls::GetAxis("Vertical"), -0.25f);
    Controls::ClearAxisOverride("Vertical");
    EXPECT_NEAR(Controls::GetAxis("Vertical"), -1, 1e-4);
    // An axis that nothing feeds reads as 0.
    EXPECT_EQ(Controls::GetAxis("Unknown"), 0);
}

TEST_F(ControlsTest, KitButtonHoldsAndReleasesOnlyWhileLiveAndShown)
{
    Vec2 on = Px(Vec2(960, 560));
    struct Case {
        const char* what;
        std::function<void()> between;  // while held
        bool heldAfter;
        int releases;
    };
    std::vector<Case> cases = {
        {"press and release", [] {}, true, 1},
        {"goes dead while held", [this] { take->SetLive(false); }, false, 0},
        {"hidden while held", [this] { take->gameObject().SetActive(false); }, false, 0},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.what);
        releases = 0;
        // The later cases leave the button dead or hidden, so each round first restores both
        // states.
        take->SetLive(true);
        take->gameObject().SetActive(true);
        UiSystem::PointerDown(1, on);
        Frames(1);
        EXPECT_TRUE(take->IsPressed());
        k.between();
        // Checked before any frame runs, so a button that goes dead or is hidden must drop its
        // press at once. Such a press must not count as a release when the finger lifts later.
        EXPECT_EQ(take->IsPressed(), k.heldAfter);
        // The button is 120 reference pixels wide, 80 on screen, so 300 screen pixels to the side
        // is well clear of it.
        UiSystem::PointerUp(1, on + Vec2(300, 0));  // lifting anywhere releases it
        Frames(1);
        EXPECT_FALSE(take->IsPressed());
        EXPECT_EQ(releases, k.releases);
    }

    // A dead button takes no press; its key stands in when live.
    releases = 0;
    // The last case left the button hidden. It is shown again so that being dead is the only
    // reason for it to refuse the press.
    take->gameObject().SetActive(true);
    take->SetLive(false);
    UiSystem::PointerDown(1, on);
    UiSystem::PointerUp(1, on);
    Frames(1);
    EXPECT_EQ(releases, 0);
    take->SetLive(true);
    take->buttonName = "Take";
    // "E" is the key given to the button in SetUp. Holding it makes the button read as pressed
    // under its buttonName, and letting it go calls the same release listener as a finger does.
    Controls::SetKey("E", true);
    Frames(1);
    EXPECT_TRUE(Controls::GetButton("Take"));
    Controls::SetKey("E", false);
    Frames(1);
    EXPECT_FALSE(Controls::GetButton("Take"));
    EXPECT_EQ(releases, 1);
}

// The HUD hides the controls by their group's alpha while a panel holds the game: hidden (or under
// a group that is not interactable) they take no finger, key or drag, let go of what they held
// without a release, and take input again once the group is back.
TEST_F(ControlsTest, AGroupAtAlphaZeroOrNotInteractableTakesEveryControlOutOfPlay)
{
    CanvasGroup* group = GameObject::Find("Canvas")->AddComponent<CanvasGroup>();
    take->buttonName = "Take";
    const Vec2 onTake = Px(Vec2(960, 560)), onPad = Px(Vec2(1500, 500)), onStick = Px(Vec2(300, 900));
    struct Case {
        const char* what;
        std::function<void()> hide;
        bool pressesGoThrough;
    };
    const Case cases[] = {
        {"alpha 0", [group] { group->alpha = 0; }, true},
        {"not interactable", [group] { group->interactable = false; }, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        releases = 0;

        // Held when it hides: let go silently.
        UiSystem::PointerDown(1, onTake);
        UiSystem::PointerDown(2, onStick);
        UiSystem::PointerMove(2, onStick + Px(Vec2(75, 0)));
        Frames(1);
        ASSERT_TRUE(take->IsPressed());
        k.hide();
        EXPECT_FALSE(take->IsPressed());
        EXPECT_EQ(Controls::GetAxis("Horizontal"), 0);
        Frames(1);
        UiSystem::PointerUp(1, onTake);
        UiSystem::PointerUp(2, onStick);
        Frames(1);
        EXPECT_EQ(releases, 0);

        // Hidden: fingers, drags and keys do nothing.
        EXPECT_EQ(UiSystem::HitHandler(onPad), nullptr);
        EXPECT_EQ(UiSystem::HitObject(onPad) == nullptr, k.pressesGoThrough);
        UiSystem::PointerDown(1, onTake);
        UiSystem::PointerDown(3, onPad);
        UiSystem::PointerMove(3, onPad + Px(Vec2(40, 0)));
        Controls::SetKey("E", true);
        Controls::SetKey("W", true);
        Controls::SetKey("Left", true);
        Frames(1);
        EXPECT_FALSE(Controls::GetButton("Take"));
        EXPECT_EQ(Controls::GetAxis("MouseX"), 0);
        EXPECT_EQ(Controls::GetAxis("Vertical"), 0);
        UiSystem::PointerUp(1, onTake);
        UiSystem::PointerUp(3, onPad);
        Controls::SetKey("W", false);
        Controls::SetKey("Left", false);
        Frames(1);
        EXPECT_EQ(releases, 0);

        // Back in play: the key held through the pause does not count, a new press does.
        group->alpha = 1;
        group->interactable = true;
        Frames(1);
        EXPECT_FALSE(Controls::GetButton("Take"));
        Controls::SetKey("E", false);
        UiSystem::PointerDown(1, onTake);
        UiSystem::PointerUp(1, onTake);
        Frames(1);
        EXPECT_EQ(releases, 1);
    }
}
