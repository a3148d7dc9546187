#pragma once
// The one place the game keeps progress and settings between runs: integers in the preference store.
// Nothing is cached; every read goes to the store and every write lands at once.

#include <string>

// An integer setting under a fixed key, read and written like a plain int.
class IntPref {
public:
    constexpr IntPref(const char* key, int absent) : key(key), absent(absent) {}
    operator int() const;           // the stored value, or the absent value
    IntPref& operator=(int value);  // stored unchanged; no range is enforced here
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
    static void SetCheckMushroom(int a);
    static int GetA(int a);  // "a_" + a as stored
    static void SetA(int a);

    // Wipes saved progress, keeping language, music, controls and camera.
    static void NewGame();
};
