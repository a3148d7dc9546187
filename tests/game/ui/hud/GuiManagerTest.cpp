// The HUD's mushroom count: its pulse and tint, totals arriving while it runs, the new-kind label.
#include "GameFixture.h"

#include "engine/ui/Label.h"
#include "engine/ui/UiImage.h"
#include "game/ui/hud/GuiManager.h"

namespace {
class Hud : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        gui = GameObject::Create("HUD")->AddComponent<GuiManager>();
        label = GameObject::Create("labelMushrooms")->AddComponent<Label>();
        gui->labelMushrooms = label;
        GameObject* icon = GameObject::Create("spriteMushrooms");
        image = icon->AddComponent<UiImage>();
        gui->spriteMushrooms = icon;
        gui->addLabel = GameObject::Create("addLabel");
        gui->addLabel->SetActive(false);
        // The frame runs after the wiring, so the component's first frame finds its references
        // set.
        Frames(1);
    }
    GuiManager* gui = nullptr;
    Label* label = nullptr;
    UiImage* image = nullptr;
};
}  // namespace

TEST_F(Hud, ATotalArrivingDuringTheCountsPulseShowsAtOnceAndTheEndShowsTheLatest)
{
    gui->SetMushrooms(3);
    EXPECT_EQ(label->text, "3");
    gui->SetAddMushrooms(4);
    EXPECT_EQ(label->text, "3") << "the new total shows when the pulse is done";
    Run(0.1);
    EXPECT_GT(label->transform().LocalScale().x, 1.0f);
    gui->SetAddMushrooms(5);
    EXPECT_EQ(label->text, "5") << "at once, no second pulse";
    // The pulse began with 4. Reading 6 once it has ended shows that its end writes the latest
    // total, not the one it started with.
    gui->SetAddMushrooms(6);
    Run(0.25);  // the pulse's 0.3 s are over
    EXPECT_EQ(label->text, "6");
    Run(0.4);
    EXPECT_FLOAT_EQ(label->transform().LocalScale().x, 1.0f) << "it grew and shrank back";
    EXPECT_FLOAT_EQ(image->transform().LocalScale().x, 1.0f);
}

TEST_F(Hud, ACountOfZeroPulsesRedThenWhite)
{
    gui->SetAddMushrooms(0);
    // Red is full in both tints, so it is the green channel that tells red (0) from white (1).
    EXPECT_EQ(label->color.r, 1.0f);
    EXPECT_EQ(label->color.g, 0.0f);
    EXPECT_EQ(image->color.g, 0.0f);
    Run(0.4);
    EXPECT_EQ(label->color.g, 1.0f);
    EXPECT_EQ(image->color.g, 1.0f);
    EXPECT_EQ(label->text, "0");
}

TEST_F(Hud, TheNewKindLabelShowsForTwoAndAHalfRealSecondsAndIsNotExtended)
{
    // At this scale 2.8 real seconds are 0.00028 s of game time, so a label timed by the game
    // clock would still be showing at the end.
    Time::timeScale = 0.0001f;  // paused: the label keeps real time
    gui->ShowAddLabel();
    EXPECT_TRUE(gui->addLabel->ActiveSelf());
    Run(2.0);
    // Had this call restarted the 2.5 s, the label would stay until 4.5 s and still be active at
    // the check.
    gui->ShowAddLabel();  // while it shows: nothing
    Run(0.8);             // 2.8 s: hidden, fading out over its transition
    EXPECT_FALSE(gui->addLabel->ActiveSelf());
}
