// Health: hits, the damage overlay, regeneration after five seconds, game over once, the continue.
#include "../hud/HudFixture.h"

#include "engine/ads/AdOverlay.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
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
