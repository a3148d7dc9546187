/*
 * Turns the JSON text of a bake description into bounds, geometry and settings, stopping at the
 * first problem and naming its place in the document. Parse checks the top-level keys and the
 * bounds, then hands over to the section readers: settings, heightfield, meshes and obstacles, in
 * that order. A reader checks a whole shape before adding it to the shared geometry, so a bad
 * shape is not added, but those read before it stay there after a failure. One error string is
 * passed down through the readers, and a false return goes straight back up.
 */
#include "tools/navbake/NavBakeInput.h"

#include "engine/core/FieldCodecs.h"

#include <nlohmann/json.hpp>

namespace {

constexpr float kFar = 1e7f;     // no coordinate or size in a piece comes near this
constexpr float kSmall = 1e-3f;  // the least length, cell size or slope a bake can use

bool Refuse(std::string& err, const std::string& place, const std::string& why)
{
    return codec::Fail(err, place + ": " + why);
}

// The array of numbers at key (count of them, when count is not 0), each within +-kFar. place is
// where the object holding it sits ("" for the document); a bad number is named by its index.
bool Numbers(const Json& object, const char* key, const std::string& place, std::vector<float>& out, std::string& err,
             size_t count = 0)
{
    // With place "meshes[1]" and key "vertices" the fifth number is reported as
    // "meshes[1].vertices[4]"; with an empty place the third bound is just "bounds[2]".
    const std::string at = place.empty() ? std::string(key) : place + "." + key;
    const Json* j = codec::Member(object, key);
    if (!j) return Refuse(err, place.empty() ? "document" : place, std::string("missing \"") + key + "\"");
    if (!j->is_array()) return Refuse(err, at, "expected an array of numbers");
    if (count && j->size() != count)
        return Refuse(err, at, "expected " + std::to_string(count) + " numbers, got " + std::to_string(j->size()));
    out.resize(j->size());
    std::string why;
    for (size_t i = 0; i < j->size(); ++i) {
        const std::string number = at + "[" + std::to_string(i) + "]";
        if (!codec::Float((*j)[i], out[i], why)) return Refuse(err, number, why);
        // Written as a negated range test so that a NaN, which fails both comparisons, is refused
        // as well.
        if (!(out[i] >= -kFar && out[i] <= kFar)) return Refuse(err, number, codec::Show((*j)[i]) + " is out of range");
    }
    return true;
}

bool Point(const Json& object, const char* key, const std::string& place, Vec3& out, std::string& err)
{
    std::vector<float> v;
    if (!Numbers(object, key, place, v, err, 3)) return false;
    out = Vec3(v[0], v[1], v[2]);
    return true;
}

bool ReadHeightfield(const Json& j, NavGeometry& g, std::string& err)
{
    DataReader r(j, err, "heightfield");
    Vec3 origin(0);
    float cell = 0;
    int rows = 0, cols = 0, area = NavAreaGround;
    if (!r.Only({"origin", "cellSize", "rows", "cols", "heights", "area"}) ||
        !Point(j, "origin", "heightfield", origin, err) || !r.Need("cellSize", cell, kSmall, kFar) ||
        !r.Need("rows", rows, 2, 1 << 14) || !r.Need("cols", cols, 2, 1 << 14) ||
        !r.Read("area", area, 0, NavAreaCount - 1))
        return false;
    // Each side may be 16384, so the product needs its own limit: 4096 x 4096 is exactly 2^24 and
    // passes, 4096 x 4097 is refused. The test comes before the heights are copied.
    if (int64_t(rows) * cols > (int64_t(1) << 24)) return r.Fail("more than 16 million heights");
    std::vector<float> heights;
    if (!Numbers(j, "heights", "heightfield", heights, err, size_t(rows) * cols)) return false;
    g.AddHeightfield(origin, cell, rows, cols, heights, uint8_t(area));
    return true;
}

bool ReadMesh(const Json& j, const std::string& at, NavGeometry& g, std::string& err)
{
    DataReader r(j, err, at);
    int area = NavAreaGround;
    std::vector<float> verts;
    std::vector<int> indices;
    if (!r.Only({"vertices", "indices", "area"}) || !r.Read("area", area, 0, NavAreaCount - 1) ||
        !Numbers(j, "vertices", at, verts, err) || !r.Need("indices", indices))
        return false;
    if (verts.size() % 3 != 0) return r.Fail("vertices", "expected x, y, z per vertex (a multiple of 3 numbers)");
    if (indices.size() % 3 != 0) return r.Fail("indices", "expected three vertex indices per triangle");
    // Nine numbers make three vertices, so indices 0 to 2 are accepted. With no vertices there is
    // no range to quote, hence the other wording in the message below.
    const int nv = int(verts.size() / 3);
    for (size_t i = 0; i < indices.size(); ++i)
        if (indices[i] < 0 || indices[i] >= nv)
            return Refuse(err, at + ".indices[" + std::to_string(i) + "]",
                          std::to_string(indices[i]) +
                              (nv ? " is outside 0.." + std::to_string(nv - 1) : " indexes no vertex"));
    g.AddTriangles(verts, indices, uint8_t(area));
    return true;
}

bool ReadObstacle(const Json& j, const std::string& at, NavGeometry& g, std::string& err)
{
    DataReader r(j, err, at);
    std::string type;
    Vec3 center(0), size(0);
    float radius = 0, height = 0, yaw = 0;
    // The type is read before the keys are checked, because the set of allowed keys depends on it:
    // "radius" is refused on a box and "size" on a cylinder.
    if (!r.IsObject("an object with a \"type\" of \"cylinder\" or \"box\"") || !r.Need("type", type)) return false;
    if (type == "cylinder") {
        if (!r.Only({"type", "center", "radius", "height"}) || !Point(j, "center", at, center, err) ||
            !r.Need("radius", radius, kSmall, kFar) || !r.Need("height", height, kSmall, kFar))
            return false;
        g.AddCylinder(center, radius, height);
    } else if (type == "box") {
        if (!r.Only({"type", "center", "size", "yaw"}) || !Point(j, "center", at, center, err) ||
            !Point(j, "size", at, size, err) || !r.Read("yaw", yaw, -kFar, kFar))
            return false;
        // Point accepts zero and negative numbers, which suits a centre but not a size, so the
        // extents need this further test.
        if (!(size.x > 0 && size.y > 0 && size.z > 0)) return r.Fail("size", "every extent must be greater than 0");
        g.AddBox(center, size, yaw);
    } else {
        return r.Fail("type", "\"" + type + "\" is neither \"cylinder\" nor \"box\"");
    }
    return true;
}

bool ReadSettings(const Json& j, NavBakeSettings& s, std::string& err)
{
    DataReader r(j, err, "settings");
    // The members are optional, and s already holds the values that stand for those left out. Each
    // range judges one number alone.
    if (!r.Only({"cellSize", "cellHeight", "tileCells", "agentRadius", "agentHeight", "agentClimb", "maxSlope"}) ||
        !r.Read("cellSize", s.cellSize, kSmall, kFar) || !r.Read("cellHeight", s.cellHeight, kSmall, kFar) ||
        !r.Read("tileCells", s.tileCells, 16, 2048) || !r.Read("agentRadius", s.agentRadius, -kFar, kFar) ||
        !r.Read("agentHeight", s.agentHeight, kSmall, kFar) || !r.Read("agentClimb", s.agentClimb, -kFar, kFar) ||
        !r.Read("maxSlope", s.maxSlopeDeg, kSmall, kFar))
        return false;
    std::string why;
    // CheckSettings sees the settings together, after every member has been read. Its reason is
    // reported through r.Fail, which runs only when the check fails.
    return NavBaker::CheckSettings(s, why) || r.Fail(why);
}

// Reads every member of the list at key (absent: none) with read(member, "key[i]").
template <class F>
bool EachOf(const Json& doc, const char* key, std::string& err, F read)
{
    const Json* list = codec::Member(doc, key);
    // An absent list is a success, which lets a writer leave out "meshes" when a piece has no
    // road.
    if (!list) return true;
    if (!list->is_array()) return Refuse(err, key, "expected an array");
    for (size_t i = 0; i < list->size(); ++i)
        if (!read((*list)[i], std::string(key) + "[" + std::to_string(i) + "]")) return false;
    return true;
}

}  // namespace

// The readers add to geometry and nothing here clears it or resets the settings, so parse into a
// fresh NavBakeInput.
bool NavBakeInput::Parse(const std::string& text, std::string& error)
{
    Json doc;
    std::string why;
    if (!ParseData(text, doc, why)) return Refuse(error, "document", why);
    // This reader reports into why rather than error, so that Refuse can put "document" in front
    // of the message.
    DataReader r(doc, why);
    if (!r.Only({"bounds", "heightfield", "meshes", "obstacles", "settings"})) return Refuse(error, "document", why);
    std::vector<float> b;
    if (!Numbers(doc, "bounds", "", b, error, 4)) return false;
    bounds = {b[0], b[1], b[2], b[3]};
    // Both comparisons are strict, so [0, 0, 0, 80] is refused for having no width.
    if (!(bounds.minX < bounds.maxX && bounds.minZ < bounds.maxZ))
        return Refuse(error, "bounds", "expected [minx, minz, maxx, maxz] with min below max");
    const Json* settingsJson = codec::Member(doc, "settings");
    const Json* heightfield = codec::Member(doc, "heightfield");
    // A missing section counts as read, and && stops at the first one that fails, which keeps the
    // first error from being overwritten. Without "settings" the defaults stand and ReadSettings
    // is not called.
    return (!settingsJson || ReadSettings(*settingsJson, settings, error)) &&
           (!heightfield || ReadHeightfield(*heightfield, geometry, error)) &&
           EachOf(doc, "meshes", error,
                  [&](const Json& m, const std::string& at) { return ReadMesh(m, at, geometry, error); }) &&
           EachOf(doc, "obstacles", error,
                  [&](const Json& o, const std::string& at) { return ReadObstacle(o, at, geometry, error); });
}
