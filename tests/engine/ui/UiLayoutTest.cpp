/*
 * Checks that UI elements are placed, drawn, hit and loaded as expected. Each layout test builds a
 * small tree with Element, changes components, then runs Layout or a whole frame before reading
 * results from ScreenRect, DrawList, HitObject or a label's Metrics. Those results are in screen
 * pixels, while sizes and positions are set in canvas units, so the canvas scale sits between the
 * two. A change made after a frame shows in the draw list only once another frame has run.
 */
#include "UiWorld.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Registry.h"
#include "engine/ui/RectMask.h"

#include <nlohmann/json.hpp>

TEST_F(UiTest, CanvasScaleFollowsTheMatchedSide)
{
    struct Case {
        int w, h;
        float match;
        float scale;
    };
    Canvas* c = canvas->GetComponent<Canvas>();
    // Match 0 follows the width and 1 the height: 2400 x 1080 gives 2400 / 1920 = 1.25 or 1080 /
    // 1080 = 1. In between, the blend is geometric, not linear: 3840 x 1080 has ratios 2 and 1,
    // and halfway is sqrt(2) = 1.414, where a plain average would give 1.5.
    for (Case k : {Case{1920, 1080, 1, 1}, Case{1280, 720, 1, 2.0f / 3}, Case{2400, 1080, 1, 1},
                   Case{2400, 1080, 0, 1.25f}, Case{3840, 1080, 0.5f, 1.41421356f}}) {
        UiSystem::SetScreenSize(k.w, k.h);
        c->matchWidthOrHeight = k.match;
        EXPECT_NEAR(c->ScaleFactor(), k.scale, 1e-5) << k.w << "x" << k.h << " match " << k.match;
    }
}

TEST_F(UiTest, RectanglesFollowAnchorsPivotPositionAndScale)
{
    struct Case {
        const char* what;
        Vec2 anchorMin, anchorMax, pivot, size, position, scale;
        UiRect expected;  // screen pixels on a 1280 x 720 screen (canvas scale 2/3)
    };
    UiSystem::SetScreenSize(1280, 720);
    GameObject* parent = Element("parent", nullptr, Vec2(300, 150), Vec2(600, 300));  // 200,100 400x200 px
    GameObject* child = Element("child", parent, Vec2(0), Vec2(0));
    auto* rt = child->GetComponent<RectTransform>();
    // With the parent at 200,100 and 400x200 px, the centred child is 60x30 units, so 40x20 px
    // around 400,200, which starts at 380,190. When the anchors are apart, size is added to the
    // span between them: -30 units is -20 px, so 400x200 shrinks to 380x180.
    for (const Case& k : {
             Case{"centred", Vec2(0.5f), Vec2(0.5f), Vec2(0.5f), Vec2(60, 30), Vec2(0), Vec2(1), {380, 190, 40, 20}},
             Case{
                 "top-left offset", Vec2(0), Vec2(0), Vec2(0), Vec2(60, 30), Vec2(30, 15), Vec2(1), {220, 110, 40, 20}},
             Case{"bottom-right pivot", Vec2(1), Vec2(1), Vec2(1), Vec2(60, 30), Vec2(0), Vec2(1), {560, 280, 40, 20}},
             Case{"stretched with inset",
                  Vec2(0),
                  Vec2(1),
                  Vec2(0.5f),
                  Vec2(-30, -30),
                  Vec2(0),
                  Vec2(1),
                  {210, 110, 380, 180}},
             Case{"scaled about its pivot",
                  Vec2(0.5f),
                  Vec2(0.5f),
                  Vec2(0.5f),
                  Vec2(60, 30),
                  Vec2(0),
                  Vec2(2),
                  {360, 180, 80, 40}},
         }) {
        rt->anchorMin = k.anchorMin;
        rt->anchorMax = k.anchorMax;
        rt->pivot = k.pivot;
        rt->size = k.size;
        // The local position is an offset from the anchors, not from the parent's corner: zero
        // puts the pivot on the anchor point, and positive y goes down the screen.
        child->transform().SetLocalPosition(Vec3(k.position, 0));
        child->transform().SetLocalScale(Vec3(k.scale, 1));
        UiSystem::Layout();
        UiRect r = rt->ScreenRect();
        EXPECT_NEAR(r.x, k.expected.x, 1e-3) << k.what;
        EXPECT_NEAR(r.y, k.expected.y, 1e-3) << k.what;
        EXPECT_NEAR(r.w, k.expected.w, 1e-3) << k.what;
        EXPECT_NEAR(r.h, k.expected.h, 1e-3) << k.what;
    }
    // A parent's scale carries its children with it, about the parent's pivot (its top-left here).
    parent->transform().SetLocalScale(Vec3(0.5f, 0.5f, 1));
    // Place also has to undo the centre anchors and pivot left by the last case, or the child
    // would not land on the parent's corner. Its width is then 60 * 2/3 * 0.5 = 20 px.
    rt->Place(Vec2(0), Vec2(0), Vec2(60, 30));
    child->transform().SetLocalScale(Vec3(1));
    UiSystem::Layout();
    EXPECT_EQ(parent->GetComponent<RectTransform>()->ScreenRect(), (UiRect{200, 100, 200, 100}));
    EXPECT_EQ(rt->ScreenRect(), (UiRect{200, 100, 20, 10}));
}

TEST_F(UiTest, DrawListIsBackToFrontWithGroupAlphaAndSkipsInactive)
{
    GameObject* panel = Element("panel", nullptr, Vec2(0), Vec2(400, 400));
    panel->AddComponent<CanvasGroup>()->alpha = 0.5f;
    GameObject* inner = Element("inner", panel, Vec2(10), Vec2(100, 100));
    inner->AddComponent<CanvasGroup>()->alpha = 0.5f;
    inner->GetComponent<UiImage>()->color = Color{1, 0, 0, 0.8f};
    GameObject* hidden = Element("hidden", panel, Vec2(10), Vec2(100, 100));
    hidden->SetActive(false);
    GameObject* top = GameObject::Create("top canvas");
    top->AddComponent<Canvas>()->sortOrder = 1;
    Element("overlay", top, Vec2(0), Vec2(50, 50))->GetComponent<UiImage>()->texture = "icon";

    Frames(1);
    const auto& quads = UiSystem::DrawList();
    // The three are panel, inner and overlay. The second canvas comes last through its higher
    // sortOrder.
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_FLOAT_EQ(quads[0].color.a, 0.5f);
    EXPECT_EQ(quads[1].rect, (UiRect{10, 10, 100, 100}));
    // Nested groups multiply with the image's own alpha: 0.8 * 0.5 * 0.5 = 0.2.
    EXPECT_FLOAT_EQ(quads[1].color.a, 0.2f);
    EXPECT_FLOAT_EQ(quads[1].color.r, 1);
    EXPECT_EQ(quads[2].kind, UiQuadKind::Texture);
    EXPECT_EQ(quads[2].textureKey, "icon");
    EXPECT_EQ(quads[2].clip, (UiRect{0, 0, 1920, 1080}));

    // A group at alpha 0 draws nothing but still takes presses.
    panel->GetComponent<CanvasGroup>()->alpha = 0;
    Frames(1);
    EXPECT_EQ(UiSystem::DrawList().size(), 1u);
    // The point is the far corner of overlay, which spans 0 to 50, and lies well within inner,
    // which spans 10 to 110. Moving it up or left could bring overlay into the test.
    EXPECT_EQ(UiSystem::HitObject(Vec2(50, 50)), inner);
}

TEST_F(UiTest, LabelsLayOutInTheirRectangleAndRedrawOnlyOnChange)
{
    GameObject* go = Element("count", nullptr, Vec2(100, 100), Vec2(400, 100), false);
    Label* label = go->AddComponent<Label>();
    label->text = "12";
    label->fontSize = 40;
    label->align = TextAlign::Right;
    Frames(1);
    ASSERT_EQ(UiSystem::DrawList().size(), 1u);
    // A copy, so that pixelsId stays that of the first frame while later frames are compared with
    // it.
    UiQuad q = UiSystem::DrawList()[0];
    EXPECT_EQ(q.kind, UiQuadKind::Text);
    EXPECT_NEAR(q.rect.x + q.rect.w, 500, 1e-3);         // right-aligned
    EXPECT_NEAR(q.rect.y + q.rect.h * 0.5f, 150, 1e-3);  // centred vertically
    EXPECT_EQ(label->Metrics().size, 40);
    Frames(1);
    EXPECT_EQ(UiSystem::DrawList()[0].pixelsId, q.pixelsId);
    label->SetText("13");
    Frames(1);
    EXPECT_NE(UiSystem::DrawList()[0].pixelsId, q.pixelsId);

    // Wrapping follows the rectangle; a half-size screen draws at half the font size.
    label->text = "a rather long line of words that cannot fit in one row";
    go->GetComponent<RectTransform>()->size = Vec2(400, 300);  // room for its lines
    // Half of 1920 x 1080 gives scale 0.5, so font size 40 becomes 20 and the 400 unit width
    // becomes 200 px, the limit checked below.
    UiSystem::SetScreenSize(960, 540);
    Frames(1);
    EXPECT_GT(label->Metrics().lines, 1);
    EXPECT_EQ(label->Metrics().size, 20);
    EXPECT_LE(label->Metrics().width, 200);
}

// Text that would run out of its rectangle is drawn smaller, down to minFontSize; text that fits
// keeps its size. The null twin measures letters at 0.6 em and lines at 1.2 em.
TEST_F(UiTest, LabelsShrinkToFitTheirRectangleAndOnlyThen)
{
    struct Case {
        const char* what;
        const char* text;
        bool wrap;
        int size;   // drawn at
        int lines;  // laid out in
    };
    // The third text has 59 letters. At size 16 each takes 9.6 px, about 566 px in all, so it
    // still overruns 400 px and breaks into two lines although wrap is off.
    const Case cases[] = {
        {"a line that fits", "ten letter", false, 40, 1},           // 240 px wide
        {"a line too wide", "twenty letters, wide", false, 35, 1},  // 456 px at 40
        {"too wide even at the least: wrapped", "far too many letters for a single line of this label at all", false,
         16, 2},
        {"wrapped lines that fit", "two words", true, 40, 1},
        {"wrapped lines too tall", "one two three four five six seven eight nine ten", true, 30, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* go = Element(c.what, nullptr, Vec2(0), Vec2(400, 100), false);
        Label* label = go->AddComponent<Label>();
        label->text = c.text;
        label->fontSize = 40;
        label->wrap = c.wrap;
        Frames(1);
        EXPECT_EQ(label->Metrics().size, c.size);
        EXPECT_EQ(label->Metrics().lines, c.lines);
        EXPECT_LE(label->Metrics().width, 400);
        // Height is promised only while there was room left to shrink; at minFontSize the text
        // stops getting smaller even if it is too tall.
        if (c.size > label->minFontSize) {
            EXPECT_LE(label->Metrics().height, 100);
        }
        // The elements all share one place, so each is taken out before the next case runs its
        // frame.
        go->SetActive(false);
    }
}

TEST_F(UiTest, MasksCutDrawingAndHits)
{
    GameObject* view = Element("view", nullptr, Vec2(100, 100), Vec2(200, 200));
    view->AddComponent<RectMask>();
    // On screen this spans x 50 to 450 and y 250 to 350, past the mask on three sides. The mask
    // ends at x = 300, so 280,280 hits it and 350,280 does not, though both lie inside its own
    // rectangle.
    GameObject* wide = Element("wide", view, Vec2(-50, 150), Vec2(400, 100));
    Frames(1);
    ASSERT_EQ(UiSystem::DrawList().size(), 2u);
    EXPECT_EQ(UiSystem::DrawList()[1].clip, (UiRect{100, 100, 200, 200}));
    EXPECT_EQ(UiSystem::HitObject(Vec2(280, 280)), wide);
    EXPECT_EQ(UiSystem::HitObject(Vec2(350, 280)), nullptr);
}

TEST_F(UiTest, ComponentsLoadFromData)
{
    // The types must be registered before Find can look one up by name.
    RegisterUiTypes();
    const TypeDesc* t = Registry::Find("Slider");
    ASSERT_NE(t, nullptr);
    GameObject* go = Element("bar", nullptr, Vec2(0), Vec2(100, 10));
    Component* c = go->AddComponent(*t);
    std::string err;
    ASSERT_TRUE(t->Field("maxValue")->load(*c, Json(4.0), nullptr, err)) << err;
    // A value of the wrong kind is refused through the return value and a message in err, not by
    // an exception.
    EXPECT_FALSE(t->Field("value")->load(*c, Json("high"), nullptr, err));
    EXPECT_FALSE(err.empty());
    EXPECT_FLOAT_EQ(static_cast<Slider*>(c)->maxValue, 4);
}
