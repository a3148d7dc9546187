// Saved state: absent values, exact-1 flags and the new-game wipe.
#include "DiskFaults.h"
#include "GameFixture.h"

#include "game/saved/GameSaver.h"

#include <filesystem>
#include <unistd.h>

using Saver = GameTest;

// Nothing is stored before the reads, so each value is the saver's own default: 5 for music and
// camera, 1 for shadows, and 0 or false for the rest.
TEST_F(Saver, FirstRunReadsEveryAbsentValue)
{
    EXPECT_EQ(GameSaver::playerMushrooms, 0);
    EXPECT_EQ(GameSaver::playerSPoint, 0);
    EXPECT_EQ(GameSaver::startNew, 0);
    EXPECT_EQ(GameSaver::CLanguage, 0);
    EXPECT_EQ(GameSaver::CControls, 0);
    EXPECT_EQ(GameSaver::CMusic, 5);
    EXPECT_EQ(GameSaver::CCamera, 5);
    EXPECT_EQ(GameSaver::CShadows, 1);
    EXPECT_FALSE(GameSaver::AutoGraphics);
    EXPECT_FALSE(GameSaver::GetCheckMushroom(3));
    EXPECT_EQ(GameSaver::GetA(3), 0);
}

// The raw writes go round the setters to store a 2, which the setters for flags would not write. A
// flag reads true only for exactly 1, so 2 gives false, while plain numbers such as 42 come back
// without being clamped.
TEST_F(Saver, OnlyTheFlagsCompareWithOneAndValuesOutOfRangePassThrough)
{
    Prefs::SetInt("m4", 2);
    Prefs::SetInt("autoGraphics", 2);
    Prefs::SetInt("a_4", 2);
    GameSaver::CMusic = 42;
    EXPECT_FALSE(GameSaver::GetCheckMushroom(4));
    EXPECT_FALSE(GameSaver::AutoGraphics);
    EXPECT_EQ(GameSaver::GetA(4), 2);
    EXPECT_EQ(GameSaver::CMusic, 42);
    GameSaver::SetCheckMushroom(7);
    EXPECT_EQ(Prefs::GetInt("m7", 0), 1);
    GameSaver::AutoGraphics = true;
    EXPECT_TRUE(GameSaver::AutoGraphics);
    GameSaver::AutoGraphics = false;
    // The fallback of -1 tells a stored 0 from a missing key: switching the flag off must write 0,
    // not delete the entry.
    EXPECT_EQ(Prefs::GetInt("autoGraphics", -1), 0);
}

TEST_F(Saver, NewGameKeepsExactlyTheFourSettings)
{
    // The first case stores no settings and expects the defaults 0, 5, 0 and 5. All four keys must
    // exist afterwards even so, which means a new game writes the settings back instead of merely
    // sparing their keys.
    struct Case {
        bool stored;
        int lang, music, controls, camera;
    } cases[] = {{false, 0, 5, 0, 5}, {true, 2, 9, 1, 3}};
    for (auto& c : cases) {
        Prefs::DeleteAll();
        if (c.stored) {
            GameSaver::CLanguage = c.lang;
            GameSaver::CMusic = c.music;
            GameSaver::CControls = c.controls;
            GameSaver::CCamera = c.camera;
        }
        // Everything from here to SetA must be wiped. The values differ from the defaults, so a
        // leftover would show: shadows go from 3 back to 1.
        GameSaver::playerMushrooms = 12;
        GameSaver::playerSPoint = 3;
        GameSaver::startNew = 1;
        GameSaver::CShadows = 3;
        GameSaver::AutoGraphics = true;
        GameSaver::SetCheckMushroom(0);
        GameSaver::SetA(1);
        GameSaver::NewGame();
        for (const char* gone :
             {"playerMushrooms", "playerSPoint", "startNew", "CShadows", "autoGraphics", "m0", "a_1"})
            EXPECT_FALSE(Prefs::HasKey(gone)) << gone;
        for (const char* kept : {"CGL", "CMusic", "CControls", "CCamera"}) EXPECT_TRUE(Prefs::HasKey(kept)) << kept;
        EXPECT_EQ(GameSaver::CLanguage, c.lang);
        EXPECT_EQ(GameSaver::CMusic, c.music);
        EXPECT_EQ(GameSaver::CControls, c.controls);
        EXPECT_EQ(GameSaver::CCamera, c.camera);
        EXPECT_EQ(GameSaver::CShadows, 1);
    }
}

// On a full disk a new game changes nothing on disk; the settings changed meanwhile hold for the
// run and are still owed, and once there is space the next save writes them with the save.
TEST_F(Saver, ANewGameOnAFullDiskLeavesTheStoreAndKeepsTheSettingsOwed)
{
    DiskFaults faults;
    // mkdtemp replaces the X's in the string itself, so from the next line on dir holds the real
    // folder name.
    std::string dir = (std::filesystem::temp_directory_path() / "saver-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    ASSERT_TRUE(Prefs::Open(dir + "/prefs.sqlite"));
    // Written while there is still space, so these two are the old game that the failed wipe has
    // to leave whole.
    GameSaver::playerMushrooms = 12;
    GameSaver::SetCheckMushroom(0);

    DiskFaults::Full(true);
    // The disk is already full, so this change can only be held in memory until a later save.
    GameSaver::CMusic = 8;
    EXPECT_FALSE(GameSaver::NewGame());
    EXPECT_EQ(Prefs::GetInt("playerMushrooms", 0), 12);
    EXPECT_TRUE(GameSaver::GetCheckMushroom(0));
    EXPECT_EQ(GameSaver::CMusic, 8);
    EXPECT_FALSE(GameSaver::AllSaved());

    DiskFaults::Full(false);
    EXPECT_TRUE(GameSaver::Save(2, 12));
    EXPECT_TRUE(GameSaver::AllSaved());
    // The fallback of 5 differs from the expected 8, so a setting that never reached the store
    // could not pass.
    EXPECT_EQ(Prefs::GetInt("CMusic", 5), 8);
    EXPECT_EQ(Prefs::GetInt("playerSPoint", 0), 2);
    // The store is closed before its folder is removed, so that no open database is left on a
    // deleted file.
    Prefs::Close();
    std::filesystem::remove_all(dir);
}
