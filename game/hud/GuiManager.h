#pragma once
// The world's heads-up display and the keeper of its panels (pause, exit warning, map, gallery,
// saving, game over): it wires every HUD button, pauses and resumes play, shows the mushroom count
// with a short pulse when it changes, the player's health with the side each hit came from, and the
// timed notices (the saving panel, the new-kind label and its poisonous warning, the car hint); 0.25 s after its first
// frame it starts the automatic graphics choice. Paused means a time scale of 0.0001, not 0: the panels' transitions
// and the notices keep real time meanwhile.

#include "game/world/HudDisplay.h"
#include "game/world/MushroomCounter.h"

class Button;
class CanvasGroup;
class Label;
class RectTransform;

class GuiManager : public HudDisplay {
public:
    Ref<GameObject> panelMain;     // the HUD shown during play
    Ref<GameObject> panelBG;       // the backdrop behind pause, exit warning, saving and game over
    Ref<GameObject> panelPause;    // pause
    Ref<GameObject> panelMap;      // the overlay shown with the world map
    Ref<GameObject> panelSaving;   // while saving
    Ref<GameObject> panelGO;       // game over
    Ref<GameObject> panelExit;     // leaving would lose mushrooms picked since the last save
    Ref<GameObject> panelGallery;  // the gallery
    Ref<Button> btnPause, btnLB, btnGallery, btnExit, btnResume, btnMap, btnMapX, btnNewGame, btnResurrect, btnExitW,
        btnBackW, btnCarIn, btnCarOut;
    Ref<Label> labelMushrooms;         // the count, as plain decimal digits
    Ref<GameObject> spriteMushrooms;   // the icon beside it, with an image
    Ref<GameObject> addLabel;          // "New kind!"
    Ref<GameObject> carLabel;          // the hint near the car
    Ref<GameObject> noAdLabel;         // "No ad is available right now"; unset: panelGO's child kNoAdLabel
    Ref<Button> btnGOMenu;             // game over to the main menu; unset: panelGO's child kGOMenuButton
    Ref<CanvasGroup> damageUiTexture;  // the full-screen damage overlay; alpha 0 when no damage shows
    Ref<GameObject> notSavedLabel;     // "could not be saved" on panelSaving; unset: its child kNotSavedLabel
    Ref<GameObject> poisonLabel;       // "Poisonous — not counted", beside addLabel
    Ref<Label> labelHealth;            // the health, as whole points
    Ref<RectTransform> healthFill;     // the health bar's fill: its right anchor at the health's fraction
    Ref<GameObject> hitMark;           // the mark of a hit, with a group; set round the screen's edge per hit

    static constexpr float kPausedTimeScale = 0.0001f;
    static constexpr float kCountPulse = 0.3f;   // seconds each way of the count's pulse
    static constexpr float kLabelScale = 1.05f;  // the count at the top of its pulse
    static constexpr float kIconScale = 1.1f;    // and the icon
    static constexpr float kSavingTime = 1.5f;   // real seconds the saving panel shows
    static constexpr float kNoticeTime = 2.5f;   // real seconds the new-kind, car and no-ad labels show
    static constexpr float kHitFade = 1.2f;      // real seconds the hit mark takes to fade
    static constexpr float kHitRing = 0.8f;      // the hit mark's ellipse, a fraction of the screen's size
    static constexpr Color kHealthFull{0.45f, 0.8f, 0.35f, 1};  // the bar at full health and regenerating
    static constexpr Color kHealthHurt{0.9f, 0.25f, 0.2f, 1};   // the bar while regeneration waits
    static constexpr const char* kNoAdLabel = "labelNoAd";
    static constexpr const char* kGOMenuButton = "btnGOMenu";
    static constexpr const char* kNotSavedLabel = "labelNotSaved";

    static void Describe(TypeInfo<GuiManager>& t);

    void BtnInit();
    void PauseGame(bool a);
    void ShowGO(bool a) override;
    void ShowSaving() override;
    void ShowNotSaved() override;  // the saving panel with its could-not-save note, a notice's time
    void SetDamage(float a) override;
    void SetHealth(float health, float maximum, bool regenerating) override;
    void ShowHit(float bearing) override;
    void SetMushrooms(int a);     // the count at once
    void SetAddMushrooms(int a);  // animates to a new total; one arriving meanwhile shows at once
    void ShowAddLabel();          // the new-kind label for a moment, unless it shows already
    void ShowPoisonLabel();       // the poisonous warning for a moment, unless it shows already
    void ShowCarLabel();          // the car hint for a moment, unless it shows already
    void ShowNoAdLabel();         // on the game-over panel for a moment: no ad could be shown
    void ShowCarIn(bool a);
    void ShowCarOut(bool a);

    Routine MushroomAdd();
    Routine SavingShow();

    int Shown() const;  // the count on the label now

protected:
    void Start() override;
    void OnDisable() override;

private:
    enum class WarnedFrom { Pause, GameOver };  // where the exit warning's Back leads

    void Tint(Color c);
    void Saving(bool saved);
    Routine Notice(Ref<GameObject> label, bool GuiManager::*showing);
    void Controls(float alpha);                           // the on-screen controls' opacity
    void HideNotices();                                   // the play-time notices, gone under a panel
    void Leave();                                         // to the main menu, the controls hidden first
    void LeaveOrWarn(WarnedFrom from);                    // leave, or warn first when picks are unsaved
    GameObject* OnGameOverPanel(const char* name) const;  // a direct child of panelGO, or nullptr
    static void Show(const Ref<GameObject>& panel);
    static void Hide(const Ref<GameObject>& panel);

    int addMushroom = 0;            // what the count animation shows when it ends
    bool startMushroomAdd = false;  // the count animation is running
    bool startShowSaving = false;   // the saving display is running
    bool showAddLabel = false;      // the new-kind label is showing
    bool showPoisonLabel = false;   // the poisonous warning is showing
    bool showCarLabel = false;      // the car hint is showing
    bool showNoAdLabel = false;     // the no-ad note is showing
    bool savingFailed = false;      // the save the saving display shows did not reach the disk
    WarnedFrom warnedFrom = WarnedFrom::Pause;
};
