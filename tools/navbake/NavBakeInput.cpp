#include "tools/navbake/NavBakeInput.h"

#include "engine/core/FieldCodecs.h"

#include <cmath>
#include <initializer_list>
#include <nlohmann/json.hpp>

using json = Json;

namespace {

// The first fault found, with where in the document it is.
struct BadInput {
    std::string message;
};

[[noreturn]] void Fail(const std::string& where, const std::string& what)
{
    throw BadInput{where + ": " + what};
}

void OnlyKeys(const json& j, const std::string& where, std::initializer_list<const char*> keys)
{
    if (!j.is_object())
        Fail(where, "expected an object");
    for (const auto& [key, value] : j.items()) {
        bool known = false;
        for (const char* k : keys)
            known = known || key == k;
        if (!known)
            Fail(where, "unknown key \"" + key + "\"");
    }
}

const json& Need(const json& j, const char* key, const std::string& where)
{
    auto it = j.find(key);
    if (it == j.end())
        Fail(where, std::string("missing \"") + key + "\"");
    return *it;
}

std::string Path(const std::string& where, const char* key)
{
    return where.empty() ? key : where + "." + key;
}

float Number(const json& j, const std::string& where)
{
    float v = 0;
    std::string why;
    if (!codec::Float(j, v, why))
        Fail(where, why);
    if (std::abs(v) > 1e7)
        Fail(where, "number out of range");
    return v;
}

float Positive(const json& j, const std::string& where)
{
    const float v = Number(j, where);
    if (!(v > 0))
        Fail(where, "must be greater than 0");
    return v;
}

int Integer(const json& j, const std::string& where, int lo, int hi)
{
    long long v = 0;
    std::string why;
    if (!codec::Integer(j, lo, hi, v, why))
        Fail(where, why);
    return int(v);
}

std::vector<float> Numbers(const json& j, const std::string& where, size_t count = 0)
{
    if (!j.is_array())
        Fail(where, "expected an array of numbers");
    if (count && j.size() != count)
        Fail(where, "expected " + std::to_string(count) + " numbers, got " + std::to_string(j.size()));
    std::vector<float> out;
    out.reserve(j.size());
    for (size_t i = 0; i < j.size(); ++i)
        out.push_back(Number(j[i], where + "[" + std::to_string(i) + "]"));
    return out;
}

Vec3 Point(const json& j, const std::string& where)
{
    const std::vector<float> v = Numbers(j, where, 3);
    return Vec3(v[0], v[1], v[2]);
}

void ReadHeightfield(const json& j, NavGeometry& g)
{
    const std::string at = "heightfield";
    OnlyKeys(j, at, {"origin", "cellSize", "rows", "cols", "heights", "area"});
    const Vec3 origin = Point(Need(j, "origin", at), Path(at, "origin"));
    const float cell = Positive(Need(j, "cellSize", at), Path(at, "cellSize"));
    const int rows = Integer(Need(j, "rows", at), Path(at, "rows"), 2, 1 << 14);
    const int cols = Integer(Need(j, "cols", at), Path(at, "cols"), 2, 1 << 14);
    if (int64_t(rows) * cols > (int64_t(1) << 24))
        Fail(at, "more than 16 million heights");
    const std::vector<float> heights = Numbers(Need(j, "heights", at), Path(at, "heights"), size_t(rows) * cols);
    const int area = j.contains("area") ? Integer(j["area"], Path(at, "area"), 0, NavAreaCount - 1) : NavAreaGround;
    g.AddHeightfield(origin, cell, rows, cols, heights, uint8_t(area));
}

void ReadMesh(const json& j, const std::string& at, NavGeometry& g)
{
    OnlyKeys(j, at, {"vertices", "indices", "area"});
    const std::vector<float> verts = Numbers(Need(j, "vertices", at), Path(at, "vertices"));
    if (verts.size() % 3 != 0)
        Fail(Path(at, "vertices"), "expected x, y, z per vertex (a multiple of 3 numbers)");
    const json& ji = Need(j, "indices", at);
    if (!ji.is_array() || ji.size() % 3 != 0)
        Fail(Path(at, "indices"), "expected three vertex indices per triangle");
    std::vector<int> indices;
    indices.reserve(ji.size());
    const int nv = int(verts.size() / 3);
    for (size_t i = 0; i < ji.size(); ++i)
        indices.push_back(Integer(ji[i], Path(at, "indices") + "[" + std::to_string(i) + "]", 0, std::max(0, nv - 1)));
    if (nv == 0 && !indices.empty())
        Fail(Path(at, "indices"), "indices without vertices");
    const int area = j.contains("area") ? Integer(j["area"], Path(at, "area"), 0, NavAreaCount - 1) : NavAreaGround;
    g.AddTriangles(verts, indices, uint8_t(area));
}

void ReadObstacle(const json& j, const std::string& at, NavGeometry& g)
{
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string())
        Fail(at, "expected an object with a \"type\" of \"cylinder\" or \"box\"");
    const std::string type = j["type"].get<std::string>();
    if (type == "cylinder") {
        OnlyKeys(j, at, {"type", "center", "radius", "height"});
        g.AddCylinder(Point(Need(j, "center", at), Path(at, "center")),
                      Positive(Need(j, "radius", at), Path(at, "radius")),
                      Positive(Need(j, "height", at), Path(at, "height")));
    } else if (type == "box") {
        OnlyKeys(j, at, {"type", "center", "size", "yaw"});
        const Vec3 size = Point(Need(j, "size", at), Path(at, "size"));
        if (!(size.x > 0 && size.y > 0 && size.z > 0))
            Fail(Path(at, "size"), "every extent must be greater than 0");
        const float yaw = j.contains("yaw") ? Number(j["yaw"], Path(at, "yaw")) : 0.0f;
        g.AddBox(Point(Need(j, "center", at), Path(at, "center")), size, yaw);
    } else {
        Fail(Path(at, "type"), "\"" + type + "\" is neither \"cylinder\" nor \"box\"");
    }
}

void ReadSettings(const json& j, NavBakeSettings& s)
{
    const std::string at = "settings";
    OnlyKeys(j, at, {"cellSize", "cellHeight", "tileCells", "agentRadius", "agentHeight", "agentClimb", "maxSlope"});
    if (j.contains("cellSize")) s.cellSize = Positive(j["cellSize"], Path(at, "cellSize"));
    if (j.contains("cellHeight")) s.cellHeight = Positive(j["cellHeight"], Path(at, "cellHeight"));
    if (j.contains("tileCells")) s.tileCells = Integer(j["tileCells"], Path(at, "tileCells"), 16, 2048);
    if (j.contains("agentRadius")) s.agentRadius = Number(j["agentRadius"], Path(at, "agentRadius"));
    if (j.contains("agentHeight")) s.agentHeight = Positive(j["agentHeight"], Path(at, "agentHeight"));
    if (j.contains("agentClimb")) s.agentClimb = Number(j["agentClimb"], Path(at, "agentClimb"));
    if (j.contains("maxSlope")) s.maxSlopeDeg = Positive(j["maxSlope"], Path(at, "maxSlope"));
    std::string error;
    if (!NavBaker::CheckSettings(s, error))
        Fail(at, error);
}

}  // namespace

bool NavBakeInput::Parse(const std::string& text, std::string& error)
{
    try {
        json doc;
        std::string why;
        if (!ParseData(text, doc, why))
            Fail("document", why);
        OnlyKeys(doc, "document", {"bounds", "heightfield", "meshes", "obstacles", "settings"});
        const std::vector<float> b = Numbers(Need(doc, "bounds", "document"), "bounds", 4);
        bounds = {b[0], b[1], b[2], b[3]};
        if (!(bounds.minX < bounds.maxX && bounds.minZ < bounds.maxZ))
            Fail("bounds", "expected [minx, minz, maxx, maxz] with min below max");
        if (doc.contains("settings"))
            ReadSettings(doc["settings"], settings);
        if (doc.contains("heightfield"))
            ReadHeightfield(doc["heightfield"], geometry);
        if (doc.contains("meshes")) {
            if (!doc["meshes"].is_array())
                Fail("meshes", "expected an array");
            for (size_t i = 0; i < doc["meshes"].size(); ++i)
                ReadMesh(doc["meshes"][i], "meshes[" + std::to_string(i) + "]", geometry);
        }
        if (doc.contains("obstacles")) {
            if (!doc["obstacles"].is_array())
                Fail("obstacles", "expected an array");
            for (size_t i = 0; i < doc["obstacles"].size(); ++i)
                ReadObstacle(doc["obstacles"][i], "obstacles[" + std::to_string(i) + "]", geometry);
        }
        return true;
    } catch (const BadInput& e) {
        error = e.message;
    } catch (const json::exception& e) {
        error = std::string("document: ") + e.what();
    }
    return false;
}
