#pragma once
// The world's heads-up display: the mushroom count with its icon, animated when the count changes,
// and the label that announces a kind picked for the first time.

#include "engine/core/Behaviour.h"

class Label;

class GuiManager : public Behaviour {
public:
    Ref<Label> labelMushrooms;        // the count, as plain decimal digits
    Ref<GameObject> spriteMushrooms;  // the icon beside it, with an image
    Ref<GameObject> addLabel;         // "New kind!"
    Ref<GameObject> panelPause;       // the pause panel
    Ref<GameObject> panelGallery;     // the mushroom gallery
    Ref<GameObject> panelBG;          // the backdrop behind the pause panel

    static inline Ref<GuiManager> myGuiManager;

    static constexpr float kCountPulse = 0.3f;    // seconds each way of the count's pulse
    static constexpr float kLabelScale = 1.05f;   // the count at the top of its pulse
    static constexpr float kIconScale = 1.1f;     // and the icon
    static constexpr float kAddLabelTime = 2.5f;  // real seconds the new-kind label shows

    static void Describe(TypeInfo<GuiManager>& t);

    void SetMushrooms(int a);     // the count at once
    void SetAddMushrooms(int a);  // animates to a new total; one arriving meanwhile shows at once
    void ShowAddLabel();          // the new-kind label for a moment, unless it shows already

    Routine MushroomAdd();
    Routine AddLabelShow();

    int Shown() const;  // the count on the label now

protected:
    void OnCreate() override;

private:
    void Tint(Color c);

    int addMushroom = 0;            // what the count animation shows when it ends
    bool startMushroomAdd = false;  // the count animation is running
    bool showAddLabel = false;      // the new-kind label is showing
};
