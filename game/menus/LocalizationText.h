#pragma once
// Fills the label on its object from the string table each time the object becomes active.

#include "engine/core/Behaviour.h"

class LocalizationText : public Behaviour {
public:
    int cId = 0;           // text id
    bool toUpper = false;  // show it in capitals

    static void Describe(TypeInfo<LocalizationText>& t);
    static std::string CultureCode();  // the current language as a culture ("en", "ru", "uk", "zh")

protected:
    void OnEnable() override;
};
