/*
 * Turns the world scene's JSON into lists of save points, houses, crates and start pieces, sorting
 * each object by its template name. Loading only reads the file's text and hands it to the parser,
 * which clears earlier results first and stops at the first error with a message naming the place.
 * After a failure the lists may be partly filled, so use them only when the result is true.
 */
#include "tools/worldgen/WorldLayout.h"

#include "engine/core/FieldCodecs.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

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
    Json doc;
    std::string why;
    if (!ParseData(text, doc, why)) {
        error = DataError(where, "", why);
        return false;
    }
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
        error = where + ": not a scene document ({\"objects\": [...]})";
        return false;
    }
    const auto& objects = doc["objects"];
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const auto& o = objects[i];
        const std::string place = where + ": objects[" + std::to_string(i) + "]";
        // Objects that aren't template instances are passed over, not refused; so are templates
        // with names not handled below.
        if (!o.is_object() || !o.contains("template") || !o["template"].is_string()) continue;
        const std::string name = o["template"].get<std::string>();
        LayoutSpot spot;
        Vec3 rotation(0);
        DataReader r(o, why);
        if (!r.Read("position", spot.position) || !r.Read("rotation", rotation)) {
            error = place + "." + why;
            return false;
        }
        spot.yaw = rotation.y;
        if (name == "SavePoint") {
            // The id lives in the instance's overrides; a null pointer here means there is none,
            // and the check below then short-circuits before reading it.
            const auto* id = o.contains("overrides") && o["overrides"].contains("SavePoint")
                                 ? &o["overrides"]["SavePoint"]
                                 : nullptr;
            if (!id || !DataReader(*id, why).Need("savePointId", spot.id)) {
                error = place + ": a save point needs overrides.SavePoint.savePointId";
                return false;
            }
            // Looks through the save points gathered so far, so ids stay unique and the sort below
            // has no ties.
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
    std::sort(savePoints.begin(), savePoints.end(),
              [](const LayoutSpot& a, const LayoutSpot& b) { return a.id < b.id; });
    return true;
}

// The pointer leads into savePoints, so it is good only until that list changes or the layout is
// parsed again.
const LayoutSpot* WorldLayout::SavePoint(int id) const
{
    for (const LayoutSpot& s : savePoints)
        if (s.id == id) return &s;
    return nullptr;
}
