/*
 * Wires the buttons, carries out a pending new game, then applies the graphics preset.
 */
#include "game/flow/MainMenu.h"

#include "engine/core/FieldCodecs.h"
#include "engine/device/Device.h"
#include "engine/ui/Button.h"
#include "game/environment/AutoGraphics.h"
#include "game/loading/LevelLoader.h"
#include "game/saved/GameSaver.h"
#include "game/ui/PanelTransitions.h"

void MainMenu::Describe(TypeInfo<MainMenu>& t)
{
    t.Field("btnPlay", &MainMenu::btnPlay).Field("btnSettings", &MainMenu::btnSettings).Field("btnX", &MainMenu::btnX);
    t.Field("panelMain", &MainMenu::panelMain).Field("panelSettings", &MainMenu::panelSettings);
    t.Op("SetGraphics", &MainMenu::SetGraphics);
}

void MainMenu::Start()
{
    BtnInit();
    // Comes before SetGraphics, so that the preset is read from the save as NewGame leaves it.
    if (GameSaver::startNew == 1) GameSaver::NewGame();
    SetGraphics();
}

void MainMenu::BtnInit()
{
    if (btnPlay) btnPlay->AddListener([] { LevelLoader::LoadLevel("WorldFull"); });
    // The listener captures this menu, so the button must not call it once the menu is gone.
    if (btnSettings)
        btnSettings->AddListener([this] {
            if (panelMain) PanelTransitions::HidePanel(*panelMain);
            if (panelSettings) PanelTransitions::ShowPanel(*panelSettings);
        });
    if (btnX) {
        btnX->AddListener([] { Device::Quit(); });
        // The listener is added on every platform; elsewhere than Android the button is just
        // hidden.
        if (!Device::IsAndroid()) btnX->gameObject().SetActive(false);
    }
}

void MainMenu::SetGraphics() { AutoGraphics::SetGraphics(GameSaver::CShadows); }
