#include "game/saved/GameSaver.h"

#include "engine/prefs/Prefs.h"
#include "game/saved/SavedLanguage.h"

#include <map>

namespace {
// Writes the store could not take, key to value, until a save gets them onto the disk.
std::map<std::string, int>& Owed()
{
    static std::map<std::string, int> owed;
    return owed;
}

// The two keys of a save read what the disk holds, owed or not: the next start places the player
// there, and the HUD's exit button warns while the running count differs from it.
bool ReadsTheDisk(const std::string& key)
{
    return key == GameSaver::playerSPoint.Key() || key == GameSaver::playerMushrooms.Key();
}

}  // namespace

IntPref::operator int() const { return GameSaver::Read(key, absent); }

IntPref& IntPref::operator=(int value)
{
    Set(value);
    return *this;
}

bool IntPref::Set(int value) const { return GameSaver::Write(key, value); }

LanguagePref::operator int() const { return SavedLanguage::Load(); }

LanguagePref& LanguagePref::operator=(int value)
{
    SavedLanguage::Save(value);
    return *this;
}

AutoGraphicsPref::operator bool() const { return GameSaver::Read("autoGraphics", 0) == 1; }

AutoGraphicsPref& AutoGraphicsPref::operator=(bool value)
{
    GameSaver::Write("autoGraphics", value ? 1 : 0);
    return *this;
}

bool GameSaver::GetCheckMushroom(int a) { return Read("m" + std::to_string(a), 0) == 1; }
bool GameSaver::SetCheckMushroom(int a) { return Write("m" + std::to_string(a), 1); }
int GameSaver::GetA(int a) { return Read("a_" + std::to_string(a), 0); }
bool GameSaver::SetA(int a) { return Write("a_" + std::to_string(a), 1); }

// One transaction: a kill part-way leaves the old store, never one without the settings. What the
// old game still owed goes with it; when the wipe does not reach the disk, the four settings are
// owed instead (the writes inside were only taken, so they owe nothing by themselves).
bool GameSaver::NewGame()
{
    bool ran = false;
    int language = 0, music = 0, controls = 0, camera = 0;
    const bool done = Prefs::Transaction([&] {
        ran = true;
        language = CLanguage;
        music = CMusic;
        controls = CControls;
        camera = CCamera;
        Prefs::DeleteAll();
        Owed().clear();
        CLanguage = language;
        CMusic = music;
        CControls = controls;
        CCamera = camera;
    });
    if (ran && !done)
        Owed() = {{SavedLanguage::kKey, language},
                  {CMusic.Key(), music},
                  {CControls.Key(), controls},
                  {CCamera.Key(), camera}};
    return done;
}

// The owed writes go first, so that a count owed by an earlier failed save never overwrites this
// one's.
bool GameSaver::Save(int savePointId, std::optional<int> mushrooms)
{
    const std::map<std::string, int> owed = Owed();
    const bool saved = Prefs::Transaction([&] {
        for (const auto& [key, value] : owed) Prefs::SetInt(key, value);
        Prefs::SetInt(playerSPoint.Key(), savePointId);
        if (mushrooms) Prefs::SetInt(playerMushrooms.Key(), *mushrooms);
    });
    if (saved) {
        Owed().clear();
        return true;
    }
    Owed()[playerSPoint.Key()] = savePointId;
    if (mushrooms) Owed()[playerMushrooms.Key()] = *mushrooms;
    return false;
}

bool GameSaver::AllSaved() { return Owed().empty(); }
void GameSaver::Forget() { Owed().clear(); }

int GameSaver::Read(const std::string& key, int absent)
{
    if (!ReadsTheDisk(key))
        if (auto it = Owed().find(key); it != Owed().end()) return it->second;
    return Prefs::GetInt(key, absent);
}

bool GameSaver::Has(const std::string& key) { return (!ReadsTheDisk(key) && Owed().count(key)) || Prefs::HasKey(key); }

bool GameSaver::Write(const std::string& key, int value)
{
    if (Prefs::SetInt(key, value)) {
        Owed().erase(key);
        return true;
    }
    Owed()[key] = value;
    return false;
}
