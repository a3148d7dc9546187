/*
 * Builds the HUD test world in code: an input manager with its controls group, a GuiManager whose
 * panels and buttons are filled in one by one, and a counter whose value a test sets by hand.
 * SetUp makes all of it and then runs one frame, so a test starts with a HUD that already answers
 * clicks. From there a test drives the HUD through Press and reads the result through Shown and
 * ControlsAlpha. Panels and buttons are kept twice, in the GuiManager's own fields and in maps
 * keyed by object name, so tests can speak of them by name.
 */
#pragma once
// A HUD as the world scene builds it: every panel and button of the GuiManager, the on-screen
// controls' group and the gallery's touch area of the input manager, a mushroom counter.

#include "GameFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiImage.h"
#include "game/hud/GuiManager.h"
#include "game/input/InputManager.h"
#include "game/world/MushroomCounter.h"

#include <map>
#include <string>

class CountingCounter : public MushroomCounter {
public:
    int count = 0;
    int CMushrooms() const override { return count; }

protected:
    // Stored under the base type, so code that asks WorldContext for a MushroomCounter gets this
    // one and sees the count a test has written.
    void OnCreate() override { WorldContext::Set<MushroomCounter>(this); }
};

class HudTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        MF_REGISTER(CountingCounter);
        GameObject* inputObject = GameObject::Create("InputManager");
        input = inputObject->AddComponent<InputManager>();
        input->canvasGroup = inputObject->AddComponent<CanvasGroup>();
        input->galleryTP = GameObject::Create("GalleryTouchArea");

        GameObject* hud = GameObject::Create("HUD");
        gui = hud->AddComponent<GuiManager>();
        // Creates the object, sets its active state and stores it both in the GuiManager's field
        // and in the map. The field is taken by reference so that the GuiManager itself is filled.
        // Only panelMain passes true; the rest start hidden.
        auto panel = [&](Ref<GameObject>& field, const char* name, bool active = false) {
            GameObject* p = GameObject::Create(name);
            p->SetActive(active);
            field = p;
            panels[name] = p;
        };
        panel(gui->panelMain, "panelMain", true);
        panel(gui->panelBG, "panelBG");
        panel(gui->panelPause, "panelPause");
        panel(gui->panelMap, "panelMap");
        panel(gui->panelSaving, "panelSaving");
        panel(gui->panelGO, "panelGO");
        panel(gui->panelExit, "panelExit");
        panel(gui->panelGallery, "panelGallery");
        panel(gui->addLabel, "addLabel");
        panel(gui->poisonLabel, "poisonLabel");
        panel(gui->carLabel, "carLabel");
        // The key differs from the field here: tests must ask for "labelNoAd", not "noAdLabel".
        panel(gui->noAdLabel, "labelNoAd");
        // The list holds pointers to the fields, since an initializer_list copies its elements:
        // writing through the pointer reaches the GuiManager, while a copied Ref would be lost.
        for (auto [field, name] :
             std::initializer_list<std::pair<Ref<Button>*, const char*>>{{&gui->btnPause, "btnPause"},
                                                                         {&gui->btnLB, "btnLB"},
                                                                         {&gui->btnGallery, "btnGallery"},
                                                                         {&gui->btnExit, "btnExit"},
                                                                         {&gui->btnResume, "btnResume"},
                                                                         {&gui->btnMap, "btnMap"},
                                                                         {&gui->btnMapX, "btnMapX"},
                                                                         {&gui->btnNewGame, "btnNewGame"},
                                                                         {&gui->btnResurrect, "btnResurrect"},
                                                                         {&gui->btnExitW, "btnExitW"},
                                                                         {&gui->btnBackW, "btnBackW"},
                                                                         {&gui->btnCarIn, "btnCarIn"},
                                                                         {&gui->btnCarOut, "btnCarOut"},
                                                                         {&gui->btnGOMenu, "btnGOMenu"}}) {
            Button* b = GameObject::Create(name)->AddComponent<Button>();
            *field = b;
            buttons[name] = b;
        }
        gui->labelMushrooms = GameObject::Create("labelMushrooms")->AddComponent<Label>();
        GameObject* icon = GameObject::Create("spriteMushrooms");
        icon->AddComponent<UiImage>();
        gui->spriteMushrooms = icon;
        GameObject* overlay = GameObject::Create("damageUiTexture");
        gui->damageUiTexture = overlay->AddComponent<CanvasGroup>();
        gui->damageUiTexture->alpha = 0;
        counter = GameObject::Create("Counter")->AddComponent<CountingCounter>();
        Frames(1);  // first frame: the buttons wired
    }

    // An unknown name makes at() throw, so a misspelt button fails the test instead of pressing
    // nothing.
    void Press(const std::string& button)
    {
        buttons.at(button)->Click();
        Run(0.5);  // the panels' transitions, in real time
    }
    // Reads the panel's own active flag, not whether its parents are active. The name must be a
    // key given in SetUp, or at() throws.
    bool Shown(const std::string& panel) const { return panels.at(panel)->ActiveSelf(); }
    float ControlsAlpha() const { return input->canvasGroup->alpha; }

    // Plain pointers to objects that live in the engine's world, null until SetUp has run.
    GuiManager* gui = nullptr;
    InputManager* input = nullptr;
    CountingCounter* counter = nullptr;
    std::map<std::string, GameObject*> panels;
    std::map<std::string, Button*> buttons;
};
