#pragma once
// The string table in four languages and the current language. A text id is a row index.

#include "engine/core/Behaviour.h"

#include <string>
#include <vector>

// One row: the text in each language, in the table's column order.
struct CLStruct {
    std::string eng, ru, cn, ua;
};

template <>
struct FieldCodec<CLStruct> {
    static bool Load(CLStruct& v, const Json& j, LoadContext*, std::string& err);
};

class GameLocalization : public Behaviour {
public:
    std::vector<CLStruct> clList;  // row index = text id
    std::string tableFile;         // data file the rows are read from when clList is empty

    static inline int cgl = -1;  // current language: -1 undecided, 0 en, 1 ru, 2 ua, 3 cn

    static std::string GetCL(int aa);  // text aa in the current language; "" when there is none
    // text with each "{i}" replaced by values[i]; a mark with no value is left as it is
    static std::string Fill(const std::string& text, const std::vector<std::string>& values);
    static int LoadCGL();  // stored language ("CGL", 0 when absent)
    static void SavedCGL(int a);
    void SetDefault();  // picks and stores a language from the device on first start
    static int FirstStartLanguage(const std::string& language);  // the pick for a Device::SystemLanguage()

    static void Describe(TypeInfo<GameLocalization>& t);
    static void ResetStatics();  // when the world ends: language undecided, no rows read

protected:
    void OnCreate() override;
};
