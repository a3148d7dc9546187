/*
 * Turns plain reads and assignments of settings into preference store calls, so the wrappers hold
 * keys and defaults but no values. Flags are stored as integers and count as set only at exactly
 * 1.
 */
#include "game/flow/saved/GameSaver.h"

#include "engine/prefs/Prefs.h"
#include "game/flow/saved/SavedLanguage.h"

IntPref::operator int() const { return Prefs::GetInt(key, absent); }

IntPref& IntPref::operator=(int value)
{
    Prefs::SetInt(key, value);
    return *this;
}

LanguagePref::operator int() const { return SavedLanguage::Load(); }

LanguagePref& LanguagePref::operator=(int value)
{
    SavedLanguage::Save(value);
    return *this;
}

AutoGraphicsPref::operator bool() const { return Prefs::GetInt("autoGraphics", 0) == 1; }

AutoGraphicsPref& AutoGraphicsPref::operator=(bool value)
{
    Prefs::SetInt("autoGraphics", value ? 1 : 0);
    return *this;
}

bool GameSaver::GetCheckMushroom(int a) { return Prefs::GetInt("m" + std::to_string(a), 0) == 1; }
void GameSaver::SetCheckMushroom(int a) { Prefs::SetInt("m" + std::to_string(a), 1); }
int GameSaver::GetA(int a) { return Prefs::GetInt("a_" + std::to_string(a), 0); }
void GameSaver::SetA(int a) { Prefs::SetInt("a_" + std::to_string(a), 1); }

// One transaction: a kill part-way leaves the old store, never one without the settings.
void GameSaver::NewGame()
{
    Prefs::Transaction([] {
        // The explicit int matters: it reads the store now, whereas auto would copy the wrapper
        // and read after the wipe. A setting never stored comes back written out as its default,
        // so absent music becomes a stored 5. Shadows and the automatic graphics flag are not
        // kept.
        int language = CLanguage;
        int music = CMusic;
        int controls = CControls;
        int camera = CCamera;
        Prefs::DeleteAll();
        CLanguage = language;
        CMusic = music;
        CControls = controls;
        CCamera = camera;
    });
}
