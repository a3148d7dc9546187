#include "game/menus/GameLocalization.h"

#include "engine/core/Engine.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Log.h"
#include "engine/data/Resources.h"
#include "engine/device/Device.h"
#include "engine/prefs/Prefs.h"

#include <map>
#include <nlohmann/json.hpp>

bool FieldCodec<CLStruct>::Load(CLStruct& v, const Json& j, LoadContext* ctx, std::string& err)
{
    if (!j.is_object()) return codec::Fail(err, "expected {\"eng\", \"ru\", \"ua\", \"cn\"}");
    for (auto [key, dst] : {std::pair{"eng", &v.eng}, {"ru", &v.ru}, {"cn", &v.cn}, {"ua", &v.ua}}) {
        if (!j.contains(key)) return codec::Fail(err, std::string("missing \"") + key + "\"");
        if (!FieldCodec<std::string>::Load(*dst, j[key], ctx, err)) return codec::Fail(err, std::string(key) + ": " + err);
    }
    return true;
}

void GameLocalization::Describe(TypeInfo<GameLocalization>& t)
{
    t.Field("clList", &GameLocalization::clList).Field("tableFile", &GameLocalization::tableFile);
}

namespace {
// Rows of a table file, read once per process.
const std::vector<CLStruct>& TableRows(const std::string& file)
{
    static std::map<std::string, std::vector<CLStruct>> cache;
    auto it = cache.find(file);
    if (it != cache.end()) return it->second;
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
} // namespace

void GameLocalization::OnCreate()
{
    cl = this;
    if (clList.empty() && !tableFile.empty()) clList = TableRows(tableFile);
    SetDefault();
    if (cgl == -1) cgl = LoadCGL();
}

void GameLocalization::SetDefault()
{
    if (Prefs::HasKey("CGL")) return;
    std::string lang = Device::SystemLanguage();
    int pick = 0;
    if (lang.rfind("zh", 0) == 0) pick = 3;
    else if (lang.rfind("ru", 0) == 0) pick = 1;
    cgl = pick;
    SavedCGL(pick);
}

int GameLocalization::LoadCGL() { return Prefs::GetInt("CGL", 0); }
void GameLocalization::SavedCGL(int a) { Prefs::SetInt("CGL", a); }

std::string GameLocalization::GetCL(int aa)
{
    if (!cl) {
        if (GameObject* t = Resources::LoadTemplate("GameLocalization")) Instantiate(*t);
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
