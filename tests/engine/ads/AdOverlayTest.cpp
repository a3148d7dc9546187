// The full-screen ad: drawn over every canvas, it takes every press, pauses the game's time, and
// earns the reward only when closed after the countdown.
#include "EngineFixture.h"

#include "engine/ads/AdOverlay.h"
#include "engine/controls/Controls.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiAtlas.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"

#include <fstream>
#include <optional>
#include <sstream>

namespace {
// Puts a full-screen game button under the overlay and checks who receives presses, what the time
// scale is and what the close callback reports. Tap sends a press and release through UiSystem,
// Present opens an ad whose callback fills closedWatched, and both run a frame so the overlay can
// react. The tests share the global Time::timeScale, so SetUp puts it back to 1 after the base
// fixture is ready.
class AdOverlayTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        UiSystem::Install();
        UiSystem::SetScreenSize(1920, 1080);
        Controls::Install();
        // the game under the ad: one button over the whole screen
        GameObject* canvas = GameObject::Create("GameCanvas");
        // The overlay has to win over this sort order, otherwise the taps meant for the ad would
        // raise gameClicks.
        canvas->AddComponent<Canvas>()->sortOrder = 100;
        canvas->AddComponent<RectTransform>()->Stretch();
        canvas->AddComponent<UiImage>();
        canvas->AddComponent<Button>()->AddListener([this] { ++gameClicks; });
        Time::timeScale = 1;
    }
    void Tap(Vec2 p)
    {
        UiSystem::PointerDown(1, p);
        UiSystem::PointerUp(1, p);
        Frames(1);
    }
    void Present(bool skippable)
    {
        overlay.Present({"Test Network", 0.3f, skippable}, [this](bool watched) { closedWatched = watched; });
        Frames(1);
    }
    static GameObject* CloseButton() { return GameObject::Find(AdOverlay::kCloseButton); }

    static constexpr Vec2 kCentre{960, 540};
    static constexpr Vec2 kClose{960, 805};  // the close button, under the card's middle
    AdOverlay overlay;
    int gameClicks = 0;
    // Empty until the ad closes, so EXPECT_FALSE(closedWatched) means not closed yet, while
    // EXPECT_EQ(closedWatched, false) means closed without being watched.
    std::optional<bool> closedWatched;
};
}  // namespace

TEST_F(AdOverlayTest, TakesEveryPressAndPausesUntilClosedAfterTheCountdown)
{
    Present(false);
    EXPECT_TRUE(overlay.Showing());
    EXPECT_FLOAT_EQ(Time::timeScale, AdOverlay::kPausedTimeScale);
    Tap(kCentre);
    Tap(kClose);
    EXPECT_EQ(gameClicks, 0);
    EXPECT_EQ(CloseButton(), nullptr) << "no close button before the countdown ends";
    Time::timeScale = 1;  // the game asking for play under the ad
    Run(AdScreen::kCountdown - 0.1);
    EXPECT_FLOAT_EQ(Time::timeScale, AdOverlay::kPausedTimeScale);
    EXPECT_EQ(CloseButton(), nullptr);
    // The two runs straddle the end of the countdown, from 0.1 s before it to 0.1 s after, while
    // the time scale is held at its paused value.
    Run(0.2);
    ASSERT_NE(CloseButton(), nullptr);
    EXPECT_FALSE(closedWatched);
    Tap(kClose);
    EXPECT_EQ(closedWatched, true);
    EXPECT_FALSE(overlay.Showing());
    EXPECT_FLOAT_EQ(Time::timeScale, 1);
    Tap(kCentre);
    EXPECT_EQ(gameClicks, 1) << "presses reach the game again";
}

TEST_F(AdOverlayTest, ASkippableAdClosedEarlyIsNotWatchedAndPutsBackThePauseItFound)
{
    Time::timeScale = 0.0001f;  // the game-over panel's pause
    Present(true);
    ASSERT_NE(CloseButton(), nullptr);
    Run(1);
    Tap(kClose);
    EXPECT_EQ(closedWatched, false);
    EXPECT_FLOAT_EQ(Time::timeScale, 0.0001f);
}

TEST_F(AdOverlayTest, ASecondAdWhileOneIsUpClosesAtOnceUnwatched)
{
    Present(false);
    std::optional<bool> second;
    // No frame runs between this call and the check, so the refusal must reach the callback inside
    // Present itself. The first ad's callback must stay silent.
    overlay.Present({"Other", 0, false}, [&](bool watched) { second = watched; });
    EXPECT_EQ(second, false);
    EXPECT_FALSE(closedWatched);
    EXPECT_TRUE(overlay.Showing());
}

// The card wears the game's skin from the built atlas: no picture falls back to a plain colour, the
// card hides what is under it, and its pictures go out as one draw (no text between them splitting
// the atlas's run).
TEST_F(AdOverlayTest, TheCardIsDrawnFromTheAtlasInOneRun)
{
    auto read = [](const char* path) {
        std::ifstream f(std::string(MF_BINARY_DIR "/assets/ui/") + path, std::ios::binary);
        std::ostringstream s;
        s << f.rdbuf();
        return s.str();
    };
    std::string png = read("atlas.png"), json = read("atlas.json"), why;
    if (png.empty() || json.empty()) GTEST_SKIP() << "no UI atlas in this build (librsvg missing)";
    auto atlas = UiAtlas::Parse(png, json, why);
    ASSERT_TRUE(atlas) << why;
    UiAtlas::Use(atlas);
    Present(true);  // the close button up from the start

    int solids = 0, atlasRuns = 0, texts = 0;
    bool inRun = false;
    const UiQuad* card = nullptr;
    for (const UiQuad& q : UiSystem::DrawList()) {
        const bool fromAtlas = q.kind == UiQuadKind::Texture && q.pixelsId == atlas->id;
        if (fromAtlas && !card) card = &q;
        solids += q.kind == UiQuadKind::Solid;
        texts += q.kind == UiQuadKind::Text;
        if (fromAtlas && !inRun) ++atlasRuns;
        if (fromAtlas) inRun = true;
        else if (q.kind != UiQuadKind::Solid) inRun = false;
    }
    ASSERT_NE(card, nullptr);
    EXPECT_FLOAT_EQ(card->color.a, 1) << "the card hides the game-over panel under it";
    UiAtlas::Use(nullptr);
    EXPECT_EQ(solids, 2) << "only the game's canvas and the backdrop are plain colour";
    EXPECT_EQ(atlasRuns, 1);
    EXPECT_GE(texts, 4) << "name, caption, countdown and the close button's label";
}
