#include "tools/worldgen/WorldLayout.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

bool ReadVec3(const nlohmann::json& o, const char* key, Vec3& out, std::string& why)
{
    if (!o.contains(key)) return true;
    const auto& v = o[key];
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number()) {
        why = std::string(key) + ": expected [x, y, z]";
        return false;
    }
    out = Vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
    return true;
}

} // namespace

bool WorldLayout::Load(const std::string& path, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open '" + path + "'";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return Parse(text.str(), path, error);
}

bool WorldLayout::Parse(const std::string& text, const std::string& where, std::string& error)
{
    *this = WorldLayout{};
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
        error = where + ": not a scene document ({\"objects\": [...]})";
        return false;
    }
    const auto& objects = doc["objects"];
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const auto& o = objects[i];
        const std::string place = where + ": objects[" + std::to_string(i) + "]";
        if (!o.is_object() || !o.contains("template") || !o["template"].is_string()) continue;
        const std::string name = o["template"].get<std::string>();
        LayoutSpot spot;
        Vec3 rotation(0);
        std::string why;
        if (!ReadVec3(o, "position", spot.position, why) || !ReadVec3(o, "rotation", rotation, why)) {
            error = place + "." + why;
            return false;
        }
        spot.yaw = rotation.y;
        if (name == "SavePoint") {
            const auto* id = o.contains("overrides") && o["overrides"].contains("SavePoint") ? &o["overrides"]["SavePoint"] : nullptr;
            if (!id || !id->contains("savePointId") || !(*id)["savePointId"].is_number_integer()) {
                error = place + ": a save point needs overrides.SavePoint.savePointId";
                return false;
            }
            spot.id = (*id)["savePointId"].get<int>();
            if (SavePoint(spot.id)) {
                error = place + ": a second save point with id " + std::to_string(spot.id);
                return false;
            }
            savePoints.push_back(spot);
        } else if (name == "House") {
            houses.push_back(spot);
        } else if (name == "Crate") {
            crates.push_back(spot);
        } else if (name.rfind("piece_", 0) == 0) {
            startPieces.push_back(name);
        }
    }
    if (savePoints.empty()) {
        error = where + ": no save points (instances of the SavePoint template)";
        return false;
    }
    std::sort(savePoints.begin(), savePoints.end(), [](const LayoutSpot& a, const LayoutSpot& b) { return a.id < b.id; });
    return true;
}

const LayoutSpot* WorldLayout::SavePoint(int id) const
{
    for (const LayoutSpot& s : savePoints)
        if (s.id == id) return &s;
    return nullptr;
}
