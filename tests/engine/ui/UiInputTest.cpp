/*
 * Feeds pointer events, clicks by name and a scene load to the UI, and checks which button or
 * slider answers. Buttons made by MakeButton each get a counter, so a click that is lost, repeated
 * or sent to the wrong button shows up as a wrong number. Where a test sends presses, moves and
 * releases singly, it runs a frame before it looks at the result. The last test also changes
 * static settings of SceneManager, which it has to put back for the tests after it.
 */
#include "AssetDir.h"
#include "UiWorld.h"
#include "engine/core/FieldCodecs.h"
#include "engine/data/SceneManager.h"

// The buttons overlap: the lower one spans 0 to 400 on both axes and the upper one, made later,
// 100 to 200. A tap at 150 is inside both and must go to the upper one alone; a tap at 300 is
// inside the lower one only.
TEST_F(UiTest, PressAndReleaseInsideTheTopmostButtonClicks)
{
    int below = 0, above = 0;
    MakeButton("below", Vec2(0), Vec2(400, 400), &below);
    Button* top = MakeButton("above", Vec2(100), Vec2(100, 100), &above);

    Tap(1, Vec2(150), Vec2(160));
    EXPECT_EQ(above, 1);
    EXPECT_EQ(below, 0);
    Tap(1, Vec2(300), Vec2(300));
    EXPECT_EQ(below, 1);

    // Released outside: no click; held: pressed.
    UiSystem::PointerDown(2, Vec2(150));
    Frames(1);
    EXPECT_TRUE(top->IsPressed());
    // 350 is outside the upper button but still inside the lower one. Neither may click, since a
    // click needs the press and the release on the same button.
    UiSystem::PointerMove(2, Vec2(350));
    UiSystem::PointerUp(2, Vec2(350));
    Frames(1);
    EXPECT_FALSE(top->IsPressed());
    EXPECT_EQ(above, 1);
    EXPECT_EQ(below, 1);
}

TEST_F(UiTest, GroupsAndActivityDecideWhereAPressGoes)
{
    // The two counts tell three outcomes apart: 1 and 0 when the cover takes the click, 0 and 0
    // when it swallows it, 0 and 1 when the press passes through to the button under it.
    struct Case {
        const char* what;
        std::function<void(GameObject& cover)> setUp;
        int coverClicks, underClicks;
    };
    std::vector<Case> cases = {
        {"plain cover takes it", [](GameObject&) {}, 1, 0},
        {"alpha 0 still takes it", [](GameObject& c) { c.AddComponent<CanvasGroup>()->alpha = 0; }, 1, 0},
        {"not interactable swallows it", [](GameObject& c) { c.AddComponent<CanvasGroup>()->interactable = false; }, 0,
         0},
        {"not blocking lets it through", [](GameObject& c) { c.AddComponent<CanvasGroup>()->blocksRaycasts = false; },
         0, 1},
        {"inactive lets it through", [](GameObject& c) { c.SetActive(false); }, 0, 1},
        {"disabled button swallows it", [](GameObject& c) { c.GetComponent<Button>()->interactable = false; }, 0, 0},
        {"no raycast target lets it through", [](GameObject& c) { c.GetComponent<UiImage>()->raycastTarget = false; },
         0, 1},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.what);
        // Every row gets a fresh world, or the buttons of the row before would still lie there.
        // The first pass takes down the world the framework set up, and the last row's world is
        // left for the framework to take down.
        TearDown();
        SetUp();
        int under = 0, cover = 0;
        MakeButton("under", Vec2(0), Vec2(200, 200), &under);
        GameObject* panel = Element("panel", nullptr, Vec2(0), Vec2(200, 200), false);
        // The cover is made after the button under it and at the same place, so it is on top until
        // setUp changes it.
        k.setUp(MakeButton("cover", Vec2(0), Vec2(200, 200), &cover, panel)->gameObject());
        Tap(1, Vec2(50), Vec2(50));
        EXPECT_EQ(cover, k.coverClicks);
        EXPECT_EQ(under, k.underClicks);
    }
}

TEST_F(UiTest, PointersAreTrackedOnePerFinger)
{
    int a = 0, b = 0;
    Button* left = MakeButton("left", Vec2(0), Vec2(200, 200), &a);
    Button* right = MakeButton("right", Vec2(1000, 0), Vec2(200, 200), &b);
    UiSystem::PointerDown(1, Vec2(50));
    UiSystem::PointerDown(2, Vec2(1050, 50));
    Frames(1);
    EXPECT_TRUE(left->IsPressed());
    EXPECT_TRUE(right->IsPressed());
    // Lifting the second finger must click the right button and leave the first finger's press as
    // it was.
    UiSystem::PointerUp(2, Vec2(1050, 50));
    Frames(1);
    EXPECT_EQ(b, 1);
    EXPECT_TRUE(left->IsPressed());

    // Hiding a held button lets go of it without a click, even if the finger lifts over it later.
    left->gameObject().SetActive(false);
    Frames(1);
    left->gameObject().SetActive(true);
    // The button is shown again and lies under the finger, so only a press forgotten while it was
    // hidden keeps this release from clicking.
    UiSystem::PointerUp(1, Vec2(50));
    Frames(1);
    EXPECT_EQ(a, 0);
    EXPECT_FALSE(left->IsPressed());
}

// Receives the operation a button names in data.
class ClickReceiver : public Behaviour {
public:
    int clicks = 0;
    void Clicked() { ++clicks; }
    // The text given here is the name a button's onClickOp must hold to reach the method.
    static void Describe(TypeInfo<ClickReceiver>& t) { t.Op("Clicked", &ClickReceiver::Clicked); }
};

TEST_F(UiTest, ClickButtonByNameRunsListenersAndNamedOperation)
{
    int clicks = 0;
    Button* play = MakeButton("btnPlay", Vec2(0), Vec2(100, 100), &clicks);
    GameObject* receiver = GameObject::Create("menu");
    auto* r = receiver->AddComponent<ClickReceiver>();
    // The operation is named by text and looked up on the target object. One click has to reach
    // both this and the listener added by MakeButton, hence the two counters.
    play->onClickOp = "Clicked";
    play->onClickTarget = receiver;

    std::string why;
    EXPECT_TRUE(UiSystem::ClickButtonByName("btnPlay", &why));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(r->clicks, 1);

    // A button on screen but dead is pressed as a finger would press it: nothing happens, and the
    // script goes on. One that is missing or hidden is an error.
    struct Case {
        const char* what;
        const char* name;
        std::function<void()> setUp;
        bool answer;
        const char* reason;
    };
    CanvasGroup* group = canvas->AddComponent<CanvasGroup>();
    // The rows share one button and run in order, so a row first lifts the block set by the row
    // before; otherwise its own block would not be what is tested.
    for (Case k : {Case{"not interactable", "btnPlay", [&] { play->interactable = false; }, true, ""},
                   Case{"its group not interactable", "btnPlay",
                        [&] {
                            play->interactable = true;
                            group->interactable = false;
                        },
                        true, ""},
                   Case{"disabled", "btnPlay",
                        [&] {
                            group->interactable = true;
                            play->SetEnabled(false);
                        },
                        true, ""},
                   Case{"missing", "btnNone", [] {}, false, "no button called"},
                   Case{"hidden", "btnPlay", [&] { play->gameObject().SetActive(false); }, false, "is not active"}}) {
        SCOPED_TRACE(k.what);
        k.setUp();
        // Cleared so that a reason left by an earlier row cannot pass for this one's.
        why.clear();
        EXPECT_EQ(UiSystem::ClickButtonByName(k.name, &why), k.answer);
        EXPECT_NE(why.find(k.reason), std::string::npos) << why;
    }
    EXPECT_EQ(clicks, 1) << "none of them clicked";
}

TEST_F(UiTest, SliderValueDrivesItsFillAndDragsSetIt)
{
    GameObject* bar = Element("bar", nullptr, Vec2(100, 100), Vec2(400, 40));
    GameObject* fill = Element("fill", bar, Vec2(0), Vec2(0));
    fill->GetComponent<RectTransform>()->Stretch();
    Slider* s = bar->AddComponent<Slider>();
    s->fillRect = fill->GetComponent<RectTransform>();
    // Slider values here run from 0 to 1, so -1 shows that the listener has not been called.
    float heard = -1;
    s->AddListener([&](float v) { heard = v; });

    // This comes to one half, so the fill should take 200 of the bar's 400. The check allows a
    // small error for the float division.
    s->value = 0.45f / 0.9f;
    Frames(1);
    EXPECT_NEAR(fill->GetComponent<RectTransform>()->ScreenRect().w, 200, 1e-3);

    // The bar spans 100 to 500 across, so the press at 200 is a quarter of the way along. The drag
    // then goes on to 900, far past the end, and the value must stop at 1.
    UiSystem::PointerDown(1, Vec2(200, 120));
    UiSystem::PointerMove(1, Vec2(900, 120));
    Frames(1);
    EXPECT_FLOAT_EQ(s->value, 1);
    EXPECT_FLOAT_EQ(heard, 1);
    // Values set from code are held to the range too, and at once, without a frame.
    s->SetValue(-3);
    EXPECT_FLOAT_EQ(s->value, 0);
}

namespace {
// Wires the menu's button in its Start, as the game's menus do: a press before that is lost.
class MenuWiring : public Behaviour {
public:
    // Static because the scene loader makes the component and the test holds no pointer to it. The
    // count outlives a test, so the test sets it to zero first.
    static inline int clicks = 0;
    void Start() override
    {
        if (GameObject* go = GameObject::Find("btnGo")) go->GetComponent<Button>()->AddListener([] { ++clicks; });
    }
};
}  // namespace

// A menu scene wakes a root a frame: its canvas and button are up frames before the root that
// wires them. A finger on the button meanwhile lands on what is under it, already awake, rather
// than pressing a button that does nothing yet. The last tap falls in the frame the load finishes,
// whose Start hooks run only after the press is delivered.
TEST_F(UiTest, APressGoesPastTheCanvasOfASceneStillWaking)
{
    // The scene below names its components by type, so those types have to be registered before it
    // loads.
    RegisterUiTypes();
    MF_REGISTER(MenuWiring);
    SceneManager::Install();
    SceneManager::waitForParse = true;
    SceneManager::objectsPerSlice = 1;
    MenuWiring::clicks = 0;
    int under = 0;
    // Covers the whole screen, so that a tap which passes the menu's button is still counted.
    MakeButton("under", Vec2(0), Vec2(1920, 1080), &under);
    AssetDir assets;
    // The menu's sort order puts it above the button already there. btnGo is a child of the canvas
    // and wakes with it, while Spacer stands between that root and the one that adds the listener,
    // which leaves frames where the button is up but not wired.
    assets.Write("scenes/Menu.json", R"({"objects": [
        {"id": "canvas", "name": "MenuCanvas", "components": [{"type": "Canvas", "fields": {"sortOrder": 10}}]},
        {"name": "btnGo", "parent": "@canvas", "components": [{"type": "UiImage"}, {"type": "Button"}]},
        {"name": "Spacer"},
        {"name": "Menu", "components": [{"type": "MenuWiring"}]}]})");

    auto op = SceneManager::LoadSceneAsync("Menu", LoadSceneMode::Additive);
    int tapsWhileWaking = 0;
    // The limit of 50 keeps a load that never finishes from hanging the test; the check on isDone
    // after the loop reports it instead.
    for (int frame = 0; frame < 50 && !op->isDone; ++frame) {
        if (GameObject::Find("btnGo")) {
            Tap(1, Vec2(50), Vec2(50));
            ++tapsWhileWaking;
        } else {
            Frames(1);
        }
    }
    // Put back before the assertions, because a failed ASSERT returns at once and would leave
    // later tests loading one object a slice.
    SceneManager::objectsPerSlice = 4000;
    SceneManager::waitForParse = false;
    ASSERT_TRUE(op->isDone);
    ASSERT_EQ(op->error, "");
    ASSERT_GT(tapsWhileWaking, 0) << "the fixture should wake the button a frame or more before the rest";
    EXPECT_EQ(under, tapsWhileWaking) << "each tap while the menu woke went to what lay under it";
    EXPECT_EQ(MenuWiring::clicks, 0);

    // The same tap at the same place as before; by now Start has run and the listener is in place.
    Tap(1, Vec2(50), Vec2(50));
    EXPECT_EQ(MenuWiring::clicks, 1) << "once awake, the menu's button takes the press";
    EXPECT_EQ(under, tapsWhileWaking);
}
