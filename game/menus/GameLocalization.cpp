/*
 * Looks up the game's texts by row number in the chosen language. On creation the object takes its
 * rows from a table file unless it has some already, and settles the language, kept in the static
 * cgl: the saved one, or on a first start one picked from the device. GetCL then returns a row's
 * column for cgl, and Fill puts values into a text.
 */
#include "game/menus/GameLocalization.h"

#include "engine/core/Engine.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Log.h"
#include "engine/data/Resources.h"
#include "engine/device/Device.h"
#include "game/saved/SavedLanguage.h"

#include <map>
#include <nlohmann/json.hpp>

bool FieldCodec<CLStruct>::Load(CLStruct& v, const Json& j, LoadContext* ctx, std::string& err)
{
    if (!j.is_object()) return codec::Fail(err, "expected {\"eng\", \"ru\", \"ua\", \"cn\"}");
    // All four columns are required; a missing one fails the row, and the error names its key.
    for (auto [key, dst] : {std::pair{"eng", &v.eng}, {"ru", &v.ru}, {"cn", &v.cn}, {"ua", &v.ua}}) {
        if (!j.contains(key)) return codec::Fail(err, std::string("missing \"") + key + "\"");
        if (!FieldCodec<std::string>::Load(*dst, j[key], ctx, err))
            return codec::Fail(err, std::string(key) + ": " + err);
    }
    return true;
}

void GameLocalization::Describe(TypeInfo<GameLocalization>& t)
{
    t.InWorld<GameLocalization>();

    t.Field("clList", &GameLocalization::clList).Field("tableFile", &GameLocalization::tableFile);
}

namespace {
// Rows of each table file, read once per world.
std::map<std::string, std::vector<CLStruct>>& TableCache()
{
    static std::map<std::string, std::vector<CLStruct>> cache;
    return cache;
}

const std::vector<CLStruct>& TableRows(const std::string& file)
{
    auto& cache = TableCache();
    auto it = cache.find(file);
    if (it != cache.end()) return it->second;
    // The entry is made before reading, so a file that fails leaves an empty one: later calls
    // return no rows without reading or logging again.
    std::vector<CLStruct>& rows = cache[file];
    std::string text, error;
    if (!Resources::ReadText(file, text, error)) {
        Log::Error("GameLocalization: " + error);
        return rows;
    }
    Json doc;
    std::string why;
    std::vector<CLStruct> read;
    bool ok = ParseData(text, doc, why) && DataReader(doc, why).Need("rows", read);
    // GetCL finds rows by position, so each id must equal its index: a third row with id 5 fails
    // as rows[2].id, and the whole table is dropped.
    for (size_t i = 0; ok && i < read.size(); ++i) {
        long long id = -1;
        const Json& row = doc["rows"][i];
        if (!row.contains("id") || !codec::Integer(row["id"], (long long)i, (long long)i, id, why)) {
            why = "rows[" + std::to_string(i) + "].id: must be " + std::to_string(i);
            ok = false;
        }
    }
    if (!ok) {
        Log::Error("GameLocalization: " + DataError(Resources::Find(file), "", why));
        return rows;
    }
    rows = std::move(read);
    return rows;
}
}  // namespace

void GameLocalization::OnCreate()
{
    if (clList.empty() && !tableFile.empty()) clList = TableRows(tableFile);
    SetDefault();
    // On a first start SetDefault has already set cgl; otherwise -1 means not loaded yet, and an
    // object created later keeps the value.
    if (cgl == -1) cgl = LoadCGL();
}

void GameLocalization::SetDefault()
{
    if (SavedLanguage::Stored()) return;
    int pick = FirstStartLanguage(Device::SystemLanguage());
    cgl = pick;
    SavedCGL(pick);
}

// Only Russian and Chinese devices start in their own column; every other language, Ukrainian
// included, starts in English.
int GameLocalization::FirstStartLanguage(const std::string& language)
{
    if (language == "ru") return 1;
    if (language == "zh-Hans" || language == "zh-Hant") return 3;
    return 0;
}

void GameLocalization::ResetStatics()
{
    cgl = -1;
    TableCache().clear();
}

int GameLocalization::LoadCGL() { return SavedLanguage::Load(); }
void GameLocalization::SavedCGL(int a) { SavedLanguage::Save(a); }

std::string GameLocalization::Fill(const std::string& text, const std::vector<std::string>& values)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const size_t close = text[i] == '{' ? text.find('}', i) : std::string::npos;
        // A placeholder is one or two digits in braces, so stoul gets nothing but a small number.
        // With the single value 7, "{0} of {1}" becomes "7 of {1}": an index past the values stays
        // as text.
        if (close != std::string::npos && close > i + 1 && close - i <= 3 &&
            text.find_first_not_of("0123456789", i + 1) == close) {
            const size_t k = std::stoul(text.substr(i + 1, close - i - 1));
            if (k < values.size()) {
                out += values[k];
                i = close;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string GameLocalization::GetCL(int aa)
{
    GameLocalization* cl = WorldContext::Get<GameLocalization>();
    if (!cl) {
        // Made on demand, so that a text can be asked for in a scene without the object.
        if (GameObject* t = Resources::LoadTemplate("GameLocalization")) Instantiate(*t);
        cl = WorldContext::Get<GameLocalization>();
        if (!cl) return "";
    }
    if (aa < 0 || size_t(aa) >= cl->clList.size()) return "";
    const CLStruct& row = cl->clList[size_t(aa)];
    switch (cgl) {
    case 0: return row.eng;
    case 1: return row.ru;
    case 2: return row.ua;
    case 3: return row.cn;
    default: return "";
    }
}
