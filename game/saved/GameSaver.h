#pragma once
// The one place the game keeps progress and settings between runs: integers in the preference store.
// Every read goes to the store and every write lands at once. A write the store could not take (a
// full disk, another process's lock, a read-only file) is owed instead: reads in this run see it
// (but for the save point and the count, which read what the disk holds), and the next save at a
// save point writes it again with the save.

#include <optional>
#include <string>

// An integer setting under a fixed key, read and written like a plain int.
class IntPref {
public:
    constexpr IntPref(const char* key, int absent) : key(key), absent(absent) {}
    operator int() const;           // the stored value, or the absent value
    IntPref& operator=(int value);  // stored unchanged; no range is enforced here
    bool Set(int value) const;      // the same; false when it did not reach the disk
    const char* Key() const { return key; }

private:
    const char* key;
    int absent;
};

// The stored language ("CGL", see SavedLanguage).
struct LanguagePref {
    operator int() const;
    LanguagePref& operator=(int value);
};

// True only when the stored integer is exactly 1.
struct AutoGraphicsPref {
    operator bool() const;
    AutoGraphicsPref& operator=(bool value);
};

class GameSaver {
public:
    static inline IntPref playerMushrooms{"playerMushrooms", 0};  // count at the last save
    static inline IntPref playerSPoint{"playerSPoint", 0};        // id of the save point saved at last
    static inline IntPref startNew{"startNew", 0};                // 1: a new game was asked for in the world
    static inline IntPref CControls{"CControls", 0};              // driving control scheme
    static inline IntPref CMusic{"CMusic", 5};                    // music volume in tenths
    static inline IntPref CCamera{"CCamera", 5};                  // look sensitivity step 1..10
    static inline IntPref CShadows{"CShadows", 1};                // graphics preset -1..3
    static inline LanguagePref CLanguage{};                       // "CGL": 0 en, 1 ru, 2 ua, 3 cn
    static inline AutoGraphicsPref AutoGraphics{};                // the automatic graphics choice was made

    static bool GetCheckMushroom(int a);  // kind a has been picked ("m" + a holds exactly 1)
    static bool SetCheckMushroom(int a);  // false: not on disk yet
    static int GetA(int a);               // "a_" + a as stored
    static bool SetA(int a);

    // Wipes saved progress, keeping language, music, controls and camera, in one transaction;
    // false when the store could not take it and is as it was.
    static bool NewGame();

    // A save at a save point: its id, then the mushroom count (none: the stored count stays), with
    // every write still owed, in one transaction, so a kill never pairs the new point with the old
    // count. True when all of it is on disk; otherwise the store is as it was and all of it is owed.
    static bool Save(int savePointId, std::optional<int> mushrooms);
    static bool AllSaved();  // nothing is owed: every write of this run reached the disk
    static void Forget();    // owe nothing (a store opened afresh)

    // Any key, with the rules above; for the few keys kept outside GameSaver ("CGL").
    static int Read(const std::string& key, int absent);
    static bool Has(const std::string& key);
    static bool Write(const std::string& key, int value);
};
