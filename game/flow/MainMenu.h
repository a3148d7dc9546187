#pragma once
// The main menu's first panel: Play, Settings and (on Android) Quit; carries out a new-game request.

#include "engine/core/Behaviour.h"

class Button;

class MainMenu : public Behaviour {
public:
    Ref<Button> btnPlay;
    Ref<Button> btnSettings;
    Ref<Button> btnX;  // quit; shown on Android only
    Ref<GameObject> panelMain;
    Ref<GameObject> panelSettings;

    void BtnInit();
    void SetGraphics();  // applies the stored graphics preset again

    static void Describe(TypeInfo<MainMenu>& t);

protected:
    void Start() override;
};
