#pragma once
// The stored language, under the key "CGL": 0 en, 1 ru, 2 ua, 3 cn. The settings, the string table
// and a new game all reach it here.

class SavedLanguage {
public:
    static constexpr const char* kKey = "CGL";
    static int Load();        // 0 when absent
    static bool Save(int a);  // false: not on disk yet (see GameSaver)
    static bool Stored();     // a language has been stored (the first start has picked one)
};
