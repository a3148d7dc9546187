// The UI's atlas: read from its picture and list, refused whole when either is wrong; sprites drawn
// from it as one texture, sliced panels keeping their corners, turned images keeping their pivot.
#include "UiWorld.h"

#include "engine/render/FramePlan.h"
#include "engine/render/Graphics.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiAtlas.h"
#include "engine/ui/UiOverlay.h"

#include <numbers>
#include <stb_image_write.h>

namespace {
// Encodes a picture of w by h pixels, opaque white throughout, as PNG bytes held in a string, so
// the tests need no picture on disk.
std::string Png(int w, int h)
{
    std::vector<std::uint8_t> rgba(size_t(w) * h * 4, 255);
    std::string out;
    // The writer takes a plain function pointer, so the lambda captures nothing and reaches the
    // string through ctx. The last argument is the row stride: four bytes a pixel, with no
    // padding.
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size); },
        &out, w, h, 4, rgba.data(), w * 4);
    return out;
}

// Two 32-pixel squares fill the 64 x 32 picture, the panel on the left and the icon on the right.
// Slice borders are in reference pixels, so at density 2 a border of 5 covers 10 atlas pixels.
const char* kList = R"({"density": 2, "width": 64, "height": 32, "sprites": {
    "panel": {"x": 0, "y": 0, "w": 32, "h": 32, "slice": [5, 5, 5, 5]},
    "icon": {"x": 32, "y": 0, "w": 32, "h": 32}}})";

// Draws nothing and keeps a copy of the latest frame plan, so that a test can run a frame and then
// read the quads and overlay draws it led to.
class Recorder : public Renderer {
public:
    const char* BackendName() const override { return "recorder"; }
    FramePlan last;

private:
    void Draw(const FramePlan& plan) override { last = plan; }
    bool ReadFrame(Image&) override { return false; }
};

class UiAtlasTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        auto r = std::make_unique<Recorder>();
        // The plain pointer is taken before the move, because Graphics owns the renderer
        // afterwards. The tests only read through it.
        recorder = r.get();
        Graphics::Install(std::move(r));
        Graphics::SetScreenSize(1920, 1080);
        UiOverlay::Install();
        std::string why;
        UiAtlas::Use(UiAtlas::Parse(Png(64, 32), kList, why));
        ASSERT_TRUE(UiAtlas::Current()) << why;
    }
    void TearDown() override
    {
        // The atlas in use is static state that outlives the fixture, so it is cleared here or the
        // next test would start with it.
        UiAtlas::Use(nullptr);
        UiTest::TearDown();
    }
    UiImage* Sprite(const char* name, Vec2 topLeft, Vec2 size)
    {
        UiImage* image = Element(name, nullptr, topLeft, size)->GetComponent<UiImage>();
        image->sprite = name;
        return image;
    }
    Recorder* recorder = nullptr;
};
}  // namespace

TEST(UiAtlasParse, ABadPictureOrListIsRefusedWithWhereItIsWrong)
{
    // Each row spoils one thing, and the message must contain the given words. In the fourth, 40 +
    // 32 = 72 runs past the width of 64; in the fifth, borders of 5 + 5 = 10 do not fit in a
    // sprite 8 wide.
    const struct {
        std::string png, list, says;
    } cases[] = {
        {"not a png", kList, "picture"},
        {Png(32, 32), kList, "64 x 32"},
        {Png(64, 32), R"({"width": 64, "height": 32, "sprites": {}})", "density"},
        {Png(64, 32),
         R"({"density": 1, "width": 64, "height": 32, "sprites": {"a": {"x": 40, "y": 0, "w": 32, "h": 8}}})",
         "sprites.a.w"},
        {Png(64, 32),
         R"({"density": 1, "width": 64, "height": 32, "sprites": {"a": {"x": 0, "y": 0, "w": 8, "h": 8, "slice": [5, 5, 5, 5]}}})",
         "sprites.a.slice"},
        {Png(64, 32),
         R"({"density": 1, "width": 64, "height": 32, "sprites": {"a": {"x": 0, "y": 0, "w": 8, "h": 8, "tint": 1}}})",
         "tint"},
        {Png(64, 32), R"({"density": 1, "width": 64,)", "byte"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(UiAtlas::Parse(c.png, c.list, why)) << c.says;
        EXPECT_NE(why.find(c.says), std::string::npos) << why;
    }
}

TEST_F(UiAtlasTest, SpritesShareOneTextureAndASlicedPanelKeepsItsCorners)
{
    Sprite("panel", Vec2(100, 100), Vec2(400, 200));
    Sprite("icon", Vec2(600, 100), Vec2(64, 64));
    Frames(1);

    const auto& quads = recorder->last.quads;
    // Quads lie in drawing order: the panel's pieces are 0 to 8, with the middle one at 4, and the
    // icon, made later, is 9.
    ASSERT_EQ(quads.size(), 10u) << "nine pieces of the panel and the icon";
    EXPECT_EQ(recorder->last.overlay.size(), 1u) << "one atlas, one draw";
    EXPECT_EQ(UiOverlay::TextureCount(), 1u);
    // The top-left corner: 5 reference pixels of border, at a canvas scale of 1, from the first
    // 10 atlas pixels (density 2) of the 64-pixel-wide atlas.
    EXPECT_FLOAT_EQ(quads[0].rect.w, 5);
    EXPECT_FLOAT_EQ(quads[0].rect.h, 5);
    EXPECT_FLOAT_EQ(quads[0].uv.w, 10.0f / 64);
    // The panel is 400 wide and gives 5 to the border on each side, which leaves 390.
    EXPECT_FLOAT_EQ(quads[4].rect.w, 390) << "the middle stretches";
    EXPECT_FLOAT_EQ(quads[9].uv.x, 0.5f) << "the icon is the atlas's right half";
    EXPECT_FLOAT_EQ(quads[9].uv.w, 0.5f);
}

TEST_F(UiAtlasTest, APanelSmallerThanItsBordersShrinksThemAlike)
{
    // The left and right borders ask for 5 + 5 = 10 but only 6 are there, so an equal share leaves
    // each 3 and the middle nothing. A piece without width must make no quad, which the checks
    // below insist on.
    Sprite("panel", Vec2(100, 100), Vec2(6, 40));
    Frames(1);
    const auto& quads = recorder->last.quads;
    ASSERT_FALSE(quads.empty());
    float width = 0;
    for (const Quad2D& q : quads) {
        EXPECT_GT(q.rect.w, 0);
        EXPECT_GT(q.rect.h, 0);
        // Pieces of one row share their y, so this adds up the widths of the first row alone.
        if (q.rect.y == quads[0].rect.y) width += q.rect.w;
    }
    EXPECT_FLOAT_EQ(width, 6) << "the corners meet, never cross";
}

TEST_F(UiAtlasTest, ATurnedImageTurnsAboutItsPivotAndIsKeptWholeAtTheClip)
{
    UiImage* wheel = Sprite("icon", Vec2(1900, 525), Vec2(100, 50));  // turned, half off the right edge
    wheel->GetComponent<RectTransform>()->pivot = Vec2(0.5f);
    wheel->transform().SetLocalEulerAngles(Vec3(0, 0, 90));
    Frames(1);
    ASSERT_EQ(recorder->last.quads.size(), 1u);
    const Quad2D& q = recorder->last.quads[0];
    EXPECT_NEAR(q.rotation, std::numbers::pi / 2, 1e-4);
    EXPECT_FLOAT_EQ(q.rect.w, 100) << "not cut to the screen";
    EXPECT_FLOAT_EQ(q.pivot.x, 1900);
    // The canvas measures y down from the top and the overlay up from the bottom, hence the
    // subtraction from the screen height.
    EXPECT_FLOAT_EQ(q.pivot.y, 1080 - 525);
    // Clockwise as seen: the right-hand end comes down (y up in the overlay).
    const Vec2 end = q.Turned(Vec2(q.rect.x + q.rect.w, q.pivot.y));
    EXPECT_NEAR(end.x, 1900, 1e-3);
    // The right-hand end is half the width, 50, from the pivot, so a quarter turn puts it 50
    // below.
    EXPECT_NEAR(end.y, 1080 - 525 - 50, 1e-3);

    // The image reaches less than 60 from its pivot at any angle, so at 2400 no part of it comes
    // near the right edge at 1920.
    wheel->transform().SetLocalPosition(Vec3(2400, 525, 0));  // wholly off the screen
    Frames(1);
    EXPECT_TRUE(recorder->last.quads.empty());
}
