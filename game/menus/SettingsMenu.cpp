/*
 * Runs the settings panel on working copies of the stored values. LoadSettings fills the copies
 * from GameSaver, the arrow operations change them and call SetSettings to redraw, and only
 * SaveSettings writes them back, after which the main menu is loaded. The arrows are tied to their
 * operations by object name, through the names given in Describe. The current language in
 * GameLocalization follows the copy on loading and saving, not on each arrow press.
 */
#include "game/menus/SettingsMenu.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "game/loading/LevelLoader.h"
#include "game/menus/GameLocalization.h"
#include "game/saved/GameSaver.h"

#include <algorithm>

void SettingsMenu::Describe(TypeInfo<SettingsMenu>& t)
{
    t.Field("cLanguageList", &SettingsMenu::cLanguageList).Field("cControlsList", &SettingsMenu::cControlsList);
    t.Field("cameraText", &SettingsMenu::cameraText).Field("musicText", &SettingsMenu::musicText);
    t.Field("btnLRlist", &SettingsMenu::btnLRlist).Field("btnBack", &SettingsMenu::btnBack);
    t.Field("btnNewGame", &SettingsMenu::btnNewGame);
    // These names are also what Start's listeners look up from the arrows' object names, so
    // renaming one here silences its arrow unless the object is renamed too.
    t.Op("BtnLL", &SettingsMenu::BtnLL).Op("BtnLR", &SettingsMenu::BtnLR).Op("BtnCL", &SettingsMenu::BtnCL);
    t.Op("BtnCR", &SettingsMenu::BtnCR).Op("BtnML", &SettingsMenu::BtnML).Op("BtnMR", &SettingsMenu::BtnMR);
    t.Op("BtnSL", &SettingsMenu::BtnSL).Op("BtnSR", &SettingsMenu::BtnSR);
    t.Op("LoadSettings", &SettingsMenu::LoadSettings).Op("SetSettings", &SettingsMenu::SetSettings);
    t.Op("SaveSettings", &SettingsMenu::SaveSettings);
}

void SettingsMenu::Start()
{
    for (auto& ref : btnLRlist) {
        Button* b = ref.Get();
        if (!b) continue;
        Ref<Button> held(b);
        b->AddListener([this, held] {
            // an arrow whose object names no operation of this menu does nothing
            if (held && Type()->Op(held->gameObject().name)) Invoke(held->gameObject().name, 0);
        });
    }
    if (btnBack) btnBack->AddListener([this] { SaveSettings(); });
    if (btnNewGame)
        btnNewGame->AddListener([this] {
            // Read before NewGame and not again after it, so the panel shows the settings as they
            // stood beforehand and drops changes that were not saved.
            LoadSettings();
            GameSaver::NewGame();
            SetSettings();
            LevelLoader::LoadLevel("MainMenuScene");
        });
    LoadSettings();
    SetSettings();
}

namespace {
// A stored level brought within its range, with a warning when the store held something else.
int Held(const char* key, int stored, int min, int max)
{
    // A stored 14 with the range 0..10 becomes 10 and is logged; a value within the range passes
    // silently.
    const int held = std::clamp(stored, min, max);
    if (held != stored)
        Log::Warning(std::string("SettingsMenu: the stored ") + key + " " + std::to_string(stored) + " is outside " +
                     std::to_string(min) + ".." + std::to_string(max) + "; " + std::to_string(held) + " is used");
    return held;
}
}  // namespace

void SettingsMenu::LoadSettings()
{
    cLanguage = GameSaver::CLanguage;
    cControls = GameSaver::CControls;
    cMusic = Held("CMusic", GameSaver::CMusic, 0, 10);
    cCamera = Held("CCamera", GameSaver::CCamera, 1, 10);
    // The language index is used directly as the current language, so cLanguageList has to follow
    // that order (en, ru, ua, cn), which differs from the column order of CLStruct.
    GameLocalization::cgl = cLanguage;
}

namespace {
void ShowOnly(std::vector<Ref<GameObject>>& list, int index)
{
    // Everything is hidden first, so an index outside the list, which is possible because language
    // and controls are not clamped on loading, leaves nothing shown.
    for (auto& o : list)
        if (o) o->SetActive(false);
    if (index >= 0 && size_t(index) < list.size() && list[size_t(index)]) list[size_t(index)]->SetActive(true);
}
}  // namespace

void SettingsMenu::SetSettings()
{
    ShowOnly(cLanguageList, cLanguage);
    ShowOnly(cControlsList, cControls);
    // Levels are tenths: 5 reads "50%". The camera's lowest level is 1, so its label never goes
    // below "10%" after loading.
    if (musicText) musicText->text = std::to_string(cMusic * 10) + "%";
    if (cameraText) cameraText->text = std::to_string(cCamera * 10) + "%";
}

void SettingsMenu::SaveSettings()
{
    GameSaver::CControls = cControls;
    GameSaver::CMusic = cMusic;
    GameSaver::CLanguage = cLanguage;
    GameSaver::CCamera = cCamera;
    // The arrows changed only the copy; the language has to be set before the menu scene loads so
    // that its labels are filled in it.
    GameLocalization::cgl = cLanguage;
    LevelLoader::LoadLevel("MainMenuScene");
}

int SettingsMenu::SetC(int cV, int mV, bool p)
{
    // With mV = 3, stepping up goes 2, 3, 0 and stepping down goes 1, 0, 3.
    if (p) return cV >= mV ? 0 : cV + 1;
    return cV <= 0 ? mV : cV - 1;
}

void SettingsMenu::BtnLL()
{
    cLanguage = SetC(cLanguage, int(cLanguageList.size()) - 1, false);
    SetSettings();
}
void SettingsMenu::BtnLR()
{
    cLanguage = SetC(cLanguage, int(cLanguageList.size()) - 1, true);
    SetSettings();
}
void SettingsMenu::BtnCL()
{
    cControls = SetC(cControls, int(cControlsList.size()) - 1, false);
    SetSettings();
}
void SettingsMenu::BtnCR()
{
    cControls = SetC(cControls, int(cControlsList.size()) - 1, true);
    SetSettings();
}
void SettingsMenu::BtnML()
{
    // The inner clamp bounds the value before the subtraction so that it cannot overflow, and the
    // outer one stops at the end instead of wrapping: 0 becomes -1, then 0 again. The other three
    // level buttons work the same way.
    cMusic = std::clamp(std::clamp(cMusic, 0, 11) - 1, 0, 10);
    SetSettings();
}
void SettingsMenu::BtnMR()
{
    cMusic = std::clamp(std::clamp(cMusic, -1, 10) + 1, 0, 10);
    SetSettings();
}
void SettingsMenu::BtnSL()
{
    cCamera = std::clamp(std::clamp(cCamera, 1, 11) - 1, 1, 10);
    SetSettings();
}
void SettingsMenu::BtnSR()
{
    cCamera = std::clamp(std::clamp(cCamera, 0, 10) + 1, 1, 10);
    SetSettings();
}
