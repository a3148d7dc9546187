// Health: hits, the damage overlay, regeneration after five seconds, game over once, the continue;
// the HUD's health display and the mark of the side a hit came from.
#include "../hud/HudFixture.h"

#include "engine/ads/AdOverlay.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/player/FpsHealth.h"

namespace {
class HealthTest : public HudTest {
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        health = GameObject::Create("Player")->AddComponent<FpsHealth>();
        Frames(1);
    }
    float Overlay() const { return gui->damageUiTexture->alpha; }
    FpsHealth* health = nullptr;
};
}  // namespace

TEST_F(HealthTest, AHitShowsTheOverlayAndHealthComesBackFiveSecondsAfterTheLastHit)
{
    health->GetDamage(30);
    Frames(1);
    EXPECT_FLOAT_EQ(health->currentHealth, 70);
    EXPECT_NEAR(Overlay(), 0.3f, 1e-4f);
    Run(3);
    health->GetDamage(10);  // the delay starts again from here
    Run(4.9);
    EXPECT_FLOAT_EQ(health->currentHealth, 60);
    Run(0.2);
    EXPECT_GT(health->currentHealth, 60);
    Run(4.9);  // five seconds of regeneration: the gap of 40 down to about 40 / e
    EXPECT_NEAR(100 - health->currentHealth, 40 / std::exp(1.0f), 1.0f);
    EXPECT_NEAR(Overlay(), 1 - health->currentHealth / 100, 1e-3f) << "the overlay fades with it";
    Run(60);
    EXPECT_LE(health->currentHealth, 100.0f) << "never past the maximum";
    EXPECT_GT(health->currentHealth, 99.9f);
}

TEST_F(HealthTest, TheFatalHitEndsTheGameOnceAndTheContinueGivesFullHealth)
{
    LogCapture log;
    health->GetDamage(60);
    health->GetDamage(45);  // more than is left: none is left, not less than none
    EXPECT_FLOAT_EQ(health->currentHealth, 0);
    EXPECT_EQ(log.Count("GameOver"), 1);
    Run(0.5);
    EXPECT_TRUE(Shown("panelGO"));
    EXPECT_FLOAT_EQ(Time::timeScale, GuiManager::kPausedTimeScale);
    health->GetDamage(20);  // while it is over: ignored
    EXPECT_FLOAT_EQ(health->currentHealth, 0);
    EXPECT_EQ(log.Count("GameOver"), 1);
    Run(10);
    EXPECT_FLOAT_EQ(health->currentHealth, 0) << "no regeneration while over";
    EXPECT_FLOAT_EQ(Overlay(), 1);

    // The continue is a rewarded ad's reward. The first press starts the networks: no ad is ready yet.
    buttons["btnResurrect"]->Click();
    Run(0.5);
    EXPECT_TRUE(Shown("panelGO"));
    EXPECT_TRUE(Shown("labelNoAd"));
    Run(2.5);  // both networks have an ad by now, and the note is gone
    EXPECT_FALSE(Shown("labelNoAd"));
    EXPECT_FLOAT_EQ(health->currentHealth, 0);
    buttons["btnResurrect"]->Click();
    Run(0.5);
    EXPECT_FLOAT_EQ(Time::timeScale, GuiManager::kPausedTimeScale) << "paused under the ad";
    Run(AdScreen::kCountdown);
    EXPECT_FLOAT_EQ(health->currentHealth, 0) << "nothing until the ad is closed";
    ASSERT_TRUE(Click(AdOverlay::kCloseButton));
    Run(0.5);
    EXPECT_FLOAT_EQ(health->currentHealth, 100);
    EXPECT_FLOAT_EQ(Overlay(), 0);
    EXPECT_FALSE(Shown("panelGO"));
    EXPECT_FLOAT_EQ(Time::timeScale, 1);
}

TEST_F(HealthTest, ALowerMaximumStillContinuesAtAHundredAndKeepsItsOverlay)
{
    health->playerHealth = 80;
    health->currentHealth = 80;
    Frames(1);
    EXPECT_NEAR(Overlay(), 0.2f, 1e-4f);
    Run(10);
    EXPECT_FLOAT_EQ(health->currentHealth, 80) << "no regeneration at the maximum";
    health->GetDamage(90);
    health->RewContinue();
    EXPECT_FLOAT_EQ(health->currentHealth, 100);
    Run(1);
    EXPECT_FLOAT_EQ(health->currentHealth, 100);
}

TEST_F(HealthTest, TheHealthDisplayShowsAHitThenFillsAsItRegenerates)
{
    gui->labelHealth = GameObject::Create("labelHealth")->AddComponent<Label>();
    GameObject* fillObject = GameObject::Create("healthFill");
    gui->healthFill = fillObject->AddComponent<RectTransform>();
    auto* fillImage = fillObject->AddComponent<UiImage>();
    auto shown = [&] { return std::stoi(gui->labelHealth->text); };
    auto filled = [&] { return gui->healthFill->anchorMax.x; };
    auto hurt = [&] { return fillImage->color.r == GuiManager::kHealthHurt.r; };

    Frames(1);
    EXPECT_EQ(shown(), 100);
    EXPECT_FLOAT_EQ(filled(), 1);
    health->GetDamage(40);
    Frames(1);
    EXPECT_EQ(shown(), 60);
    EXPECT_FLOAT_EQ(filled(), 0.6f);
    EXPECT_TRUE(hurt()) << "waiting for regeneration";
    Run(6);
    EXPECT_GT(shown(), 60);
    EXPECT_GT(filled(), 0.6f);
    EXPECT_FALSE(hurt()) << "regenerating";
    const int rising = shown();
    Run(2);
    EXPECT_GT(shown(), rising);
    Run(60);
    EXPECT_EQ(shown(), 100);
    EXPECT_NEAR(filled(), 1, 1e-3f);
}

// The mark's middle on the screen, seen from the middle of the screen, for a player standing at a
// place and facing a way and a hit from a point.
TEST_F(HealthTest, TheHitMarkShowsOnTheSideTheHitCameFromAndFades)
{
    UiSystem::SetScreenSize(1920, 1080);
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* mark = GameObject::Create("hitMark");
    mark->transform().SetParent(&canvas->transform(), false);
    mark->AddComponent<RectTransform>()->size = Vec2(300, 100);
    mark->AddComponent<UiImage>();
    mark->SetActive(false);
    gui->hitMark = mark;

    enum Side { Ahead, Behind, Left, Right };
    struct Case {
        const char* what;
        Vec3 player;
        float facing;  // degrees about the vertical, clockwise seen from above: 90 faces +x
        Vec3 from;
        Side side;
    };
    const Case cases[] = {
        {"ahead", {0, 0, 0}, 0, {0, 1, 6}, Ahead},
        {"behind", {0, 0, 0}, 0, {0, 1, -6}, Behind},
        {"on the right", {0, 0, 0}, 0, {6, 0, 0}, Right},
        {"on the left", {0, 0, 0}, 0, {-6, 0, 0}, Left},
        {"ahead and a little right", {0, 0, 0}, 0, {1, 0, 6}, Ahead},
        {"north of a player facing east", {0, 0, 0}, 90, {0, 0, 6}, Left},
        {"south of a player facing east", {0, 0, 0}, 90, {0, 0, -6}, Right},
        {"west of a player facing south", {0, 0, 0}, 180, {-6, 0, 0}, Right},
        {"behind a player far from the origin", {500, 20, 800}, 0, {500, 20, 794}, Behind},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        health->currentHealth = 100;
        health->transform().SetPosition(c.player);
        health->transform().SetRotation(glm::angleAxis(glm::radians(c.facing), Vec3(0, 1, 0)));
        health->GetDamage(10, c.from);
        UiSystem::Layout();
        ASSERT_TRUE(mark->ActiveSelf());
        const UiRect r = mark->GetComponent<RectTransform>()->ScreenRect();
        const float x = r.x + r.w / 2 - 960, y = r.y + r.h / 2 - 540;  // y down
        switch (c.side) {
        case Ahead: EXPECT_TRUE(y < -300 && std::abs(x) < std::abs(y)) << x << ", " << y; break;
        case Behind: EXPECT_TRUE(y > 300 && std::abs(x) < std::abs(y)) << x << ", " << y; break;
        case Left: EXPECT_TRUE(x < -600 && std::abs(y) < std::abs(x)) << x << ", " << y; break;
        case Right: EXPECT_TRUE(x > 600 && std::abs(y) < std::abs(x)) << x << ", " << y; break;
        }
    }
    Run(GuiManager::kHitFade + 0.2);
    EXPECT_FALSE(mark->ActiveSelf()) << "faded out";
    health->GetDamage(10);
    EXPECT_FALSE(mark->ActiveSelf()) << "a hit from nowhere in particular marks no side";
}
