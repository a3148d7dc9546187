// The UI drawn: the draw list reaches the renderer's overlay with y turned up, pictures as textures
// made once and given back when no longer drawn.
#include "UiWorld.h"

#include "engine/render/FramePlan.h"
#include "engine/render/Graphics.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiOverlay.h"
#include "engine/ui/UiTexture.h"

namespace {
// A null renderer that keeps the overlay quads of the last frame it drew.
class OverlayRecorder : public Renderer {
public:
    const char* BackendName() const override { return "recorder"; }
    // Replaced on every Draw, so references into it must not be used after another frame.
    std::vector<Quad2D> quads;
    int texturesGone = 0;

private:
    void Draw(const FramePlan& plan) override { quads = plan.quads; }
    bool ReadFrame(Image&) override { return false; }
    // Counts the textures handed back, which lets the test tell one release from several.
    void Released(TextureId) override { ++texturesGone; }
};

class UiOverlayTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // Graphics takes ownership of the renderer, so the plain pointer is taken before the move.
        auto r = std::make_unique<OverlayRecorder>();
        recorder = r.get();
        Graphics::Install(std::move(r));
        // The same size UiTest gives to UiSystem, so one reference pixel is one overlay pixel and
        // the flip below uses 1080.
        Graphics::SetScreenSize(1920, 1080);
        UiOverlay::Install();
    }
    OverlayRecorder* recorder = nullptr;
};
}  // namespace

TEST_F(UiOverlayTest, TheCanvasReachesTheOverlayInOrderWithYCountedFromTheBottom)
{
    GameObject* panel = Element("Panel", nullptr, Vec2(100, 50), Vec2(200, 80));
    panel->GetComponent<UiImage>()->color = Color(1, 0, 0, 1);
    GameObject* icon = Element("Icon", panel, Vec2(10, 10), Vec2(16, 8));
    // Two pixels of four bytes each, drawn at 16 x 8 whatever the bitmap's own size.
    icon->GetComponent<UiImage>()->bitmap = UiTexture::Create(2, 1, {0, 255, 0, 255, 0, 0, 255, 255});
    Frames(1);

    ASSERT_EQ(recorder->quads.size(), 2u);
    const Quad2D& back = recorder->quads[0];
    EXPECT_EQ(back.rect.x, 100);
    EXPECT_EQ(back.rect.y, 1080 - 50 - 80) << "the UI counts y down from the top, the overlay up from the bottom";
    EXPECT_EQ(back.rect.w, 200);
    EXPECT_EQ(back.rect.h, 80);
    EXPECT_EQ(back.colour.r, 1);
    EXPECT_EQ(back.colour.g, 0);
    EXPECT_FALSE(back.texture) << "a plain image is a coloured quad";
    const Quad2D& front = recorder->quads[1];
    EXPECT_EQ(front.rect.x, 110);
    // The icon's top is 50 + 10 = 60 from the top of the screen; taking off its height too gives
    // its lower edge, 1012.
    EXPECT_EQ(front.rect.y, 1080 - 60 - 8);
    EXPECT_TRUE(front.texture) << "a picture goes to the renderer as a texture";
    EXPECT_EQ(UiOverlay::TextureCount(), 1u);

    Frames(10);
    EXPECT_EQ(UiOverlay::TextureCount(), 1u) << "made once, drawn every frame";
    EXPECT_EQ(recorder->quads.size(), 2u);

    icon->SetActive(false);
    Frames(1);
    EXPECT_EQ(recorder->quads.size(), 1u) << "inactive objects do not draw";
    // Textures outlive their last use for some frames, so the wait has to be longer than that.
    Frames(130);
    EXPECT_EQ(UiOverlay::TextureCount(), 0u) << "a picture not drawn for a while gives its texture back";
    EXPECT_EQ(recorder->texturesGone, 1);
}
