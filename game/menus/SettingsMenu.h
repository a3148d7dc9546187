#pragma once
// The settings panel: language, driving controls, music volume and look sensitivity, stored by
// the back button; and the new-game button.

#include "engine/core/Behaviour.h"

#include <vector>

class Button;
class Label;

class SettingsMenu : public Behaviour {
public:
    std::vector<Ref<GameObject>> cLanguageList;  // one object per language index
    std::vector<Ref<GameObject>> cControlsList;  // one per control scheme
    Ref<Label> cameraText;
    Ref<Label> musicText;
    int cLanguage = 0;
    int cControls = 0;
    int cMusic = 5;                      // 0..10
    int cCamera = 5;                     // 1..10
    std::vector<Ref<Button>> btnLRlist;  // each runs the operation its object is named after
    Ref<Button> btnBack;
    Ref<Button> btnNewGame;

    void LoadSettings();
    void SetSettings();
    void SaveSettings();
    static int SetC(int cV, int mV, bool p);  // one step with wrap-around from 0 to mV

    void BtnLL();
    void BtnLR();
    void BtnCL();
    void BtnCR();
    void BtnML();
    void BtnMR();
    void BtnSL();
    void BtnSR();

    static void Describe(TypeInfo<SettingsMenu>& t);

protected:
    void Start() override;
};
