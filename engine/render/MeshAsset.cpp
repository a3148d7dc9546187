/*
 * Turns mesh descriptions and materials in JSON into engine objects. MeshAsset::FromJson first
 * looks for a live mesh built from the same description; otherwise Build makes one, going through
 * BuildNamed for mesh files and calling itself for the parts of a group. The result is validated,
 * optimised and remembered by weak pointer, so the cache keeps no mesh alive. Errors travel up as
 * text, each level adding the file or part it was in.
 */
#include "engine/render/MeshAsset.h"

#include "engine/render/MeshLod.h"

#include "engine/core/FieldCodecs.h"
#include "engine/data/Resources.h"
#include "engine/render/MeshBuilder.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

constexpr float kMaxSize = 10000;
const char* const kKinds = "box, quad, sphere, cylinder, cone, capsule, lathe, conifer, broadleaf, rock or group";

// Declared ahead because Build and BuildNamed call each other.
bool Build(const Json& j, MeshData& out, std::string& err, int depth);

// A mesh kept in a file of its own, meshes/NAME.json, so that several objects can show it. The name
// is a plain file name: letters, digits, spaces, '_' and '-'.
bool BuildNamed(const std::string& name, MeshData& out, std::string& err, int depth)
{
    // No dot or slash gets through, so a name cannot carry a path or an extension. The cast
    // matters: isalnum is undefined for a negative char.
    const bool plain = !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == ' ' || c == '_' || c == '-';
    });
    if (!plain) return codec::Fail(err, "\"" + name + "\" is not a mesh name (letters, digits, spaces, _ and -)");
    // Ends files that name each other in a circle. A file holding only its own name is read at
    // depths 0 to 4 and refused at 5.
    if (depth > 4) return codec::Fail(err, "mesh \"" + name + "\": meshes name each other too deep");
    const std::string path = Resources::Find("meshes/" + name + ".json");
    if (path.empty()) return codec::Fail(err, "no mesh file meshes/" + name + ".json in the asset folders");
    std::string text, why;
    if (!Resources::ReadFile(path, text, why)) return codec::Fail(err, why);
    Json doc;
    if (!ParseData(text, doc, why)) return codec::Fail(err, "meshes/" + name + ".json: " + why);
    // Removed before Build, whose checks for known keys would refuse it. Only the top level of a
    // file may carry a comment.
    if (doc.is_object() && doc.contains("comment")) doc.erase("comment");
    // Errors from inside go to why, so that the file's name can be put in front of them.
    if (!Build(doc, out, why, depth + 1)) return codec::Fail(err, "meshes/" + name + ".json: " + why);
    return true;
}

// Reads the kind, then checks that kind's own keys and ranges before building. Defaults are set
// before each Read, so a key left out keeps its default. depth counts the files and groups entered
// so far.
bool Build(const Json& j, MeshData& out, std::string& err, int depth)
{
    if (j.is_string()) return BuildNamed(j.get<std::string>(), out, err, depth);
    // Position, rotation and scale have already been taken off by the group, so "file" must be the
    // only key left.
    if (j.is_object() && j.contains("file")) {  // a group's part: {"file": NAME, "position": ...}
        DataReader k(j, err);
        std::string name;
        if (!k.Only({"file"}) || !k.Read("file", name)) return false;
        return BuildNamed(name, out, err, depth);
    }
    if (!j.is_object()) return codec::Fail(err, "expected a mesh description {\"kind\": ...} or a mesh file's name");
    if (!j.contains("kind") || !j["kind"].is_string())
        return codec::Fail(err, "a mesh needs a \"kind\" (" + std::string(kKinds) + ")");
    const std::string kind = j["kind"].get<std::string>();
    DataReader k(j, err);
    Color colour;
    // Read for every kind, but trees and groups do not list "colour" among their keys and refuse
    // it later.
    if (!k.Read("colour", colour)) return false;

    if (kind == "box" || kind == "quad") {
        Vec3 size(1);
        if (!k.Only({"kind", "size", "colour"})) return false;
        if (kind == "box") {
            if (!k.Read("size", size)) return false;
        } else {
            Vec2 s(1);
            if (!k.Read("size", s)) return false;
            // A quad has no depth; 1 lets it pass the check shared with the box.
            size = Vec3(s, 1);
        }
        // Written as a negated "all in range", so a NaN side fails too.
        if (!(size.x > 0 && size.y > 0 && size.z > 0 && size.x < kMaxSize && size.y < kMaxSize && size.z < kMaxSize))
            return k.Fail("size: every side must be positive");
        out = kind == "box" ? MeshBuilder::Box(size, colour) : MeshBuilder::Quad(Vec2(size), colour);
        return true;
    }
    if (kind == "sphere" || kind == "cylinder" || kind == "cone" || kind == "capsule") {
        float radius = 0.5f, height = 1;
        int segments = kind == "sphere" ? 16 : 12, rings = kind == "sphere" ? 10 : 4;
        const bool ok = kind == "sphere"    ? k.Only({"kind", "radius", "segments", "rings", "colour"})
                        : kind == "capsule" ? k.Only({"kind", "radius", "height", "segments", "rings", "colour"})
                                            : k.Only({"kind", "radius", "height", "segments", "colour"});
        // All four are read whatever the kind. A key the kind does not use was already refused by
        // Only, so its default is what gets checked here, and it passes.
        if (!ok || !k.Read("radius", radius, 1e-4f, kMaxSize) || !k.Read("height", height, 1e-4f, kMaxSize) ||
            !k.Read("segments", segments, 3, 256) || !k.Read("rings", rings, 2, 256))
            return false;
        if (kind == "sphere") out = MeshBuilder::Sphere(radius, segments, rings, colour);
        else if (kind == "cylinder") out = MeshBuilder::Cylinder(radius, height, segments, colour);
        else if (kind == "cone") out = MeshBuilder::Cone(radius, height, segments, colour);
        else {
            // The two round ends take up a radius each: radius 0.5 needs a height of at least 1.
            if (height < 2 * radius) return k.Fail("height: a capsule is at least as tall as its width");
            out = MeshBuilder::Capsule(radius, height, segments, rings, colour);
        }
        return true;
    }
    if (kind == "lathe") {
        std::vector<Vec2> profile;
        int segments = 12;
        bool smooth = true;
        if (!k.Only({"kind", "profile", "segments", "smooth", "colour"}) || !k.Read("segments", segments, 3, 256) ||
            !k.Read("smooth", smooth))
            return false;
        if (!j.contains("profile")) return k.Fail("a lathe needs a \"profile\" of [radius, height] points");
        if (!k.Read("profile", profile)) return false;
        std::string why;
        out = MeshBuilder::Lathe(profile, segments, colour, smooth, &why);
        // An empty index list is how a failed lathe shows; the builder's reason is used if it gave
        // one.
        if (out.indices.empty()) return k.Fail("profile: " + (why.empty() ? std::string("unusable") : why));
        return true;
    }
    if (kind == "conifer" || kind == "broadleaf") {
        TreeStyle style;
        int seed = 1;
        if (!k.Only({"kind", "height", "radius", "tiers", "segments", "seed", "trunk", "foliage", "foliageTip"}) ||
            !k.Read("height", style.height, 0.1f, 500) || !k.Read("radius", style.radius, 0.05f, 200) ||
            !k.Read("tiers", style.tiers, 2, 3) || !k.Read("segments", style.segments, 3, 64) ||
            !k.Read("seed", seed, 0, 1 << 30) || !k.Read("trunk", style.trunk) || !k.Read("foliage", style.foliage) ||
            !k.Read("foliageTip", style.foliageTip))
            return false;
        // Both trees share one key list, so the seed has to be refused for conifers separately.
        if (kind == "conifer" && j.contains("seed")) return k.Fail("unknown key \"seed\" (conifers are regular)");
        out = kind == "conifer" ? MeshBuilder::ConiferTree(style)
                                : MeshBuilder::DeciduousTree(style, std::uint32_t(seed));
        return true;
    }
    if (kind == "rock") {
        float radius = 1;
        int seed = 1;
        Color stone{0.50f, 0.49f, 0.46f, 1};
        if (!k.Only({"kind", "radius", "seed", "colour"}) || !k.Read("radius", radius, 1e-3f, kMaxSize) ||
            !k.Read("seed", seed, 0, 1 << 30))
            return false;
        // Stone grey unless the data names a colour; without this test the general default would
        // replace it.
        if (j.contains("colour")) stone = colour;
        out = MeshBuilder::Rock(radius, std::uint32_t(seed), stone);
        return true;
    }
    if (kind == "group") {
        if (!k.Only({"kind", "parts"})) return false;
        // Groups may sit at depths 0 to 4. Each part is built one deeper, and so is the content of
        // a named file, so files and groups use up the same allowance.
        if (depth > 4) return k.Fail("groups nest too deep");
        if (!j.contains("parts") || !j["parts"].is_array() || j["parts"].empty())
            return k.Fail("parts: expected a non-empty array of meshes");
        out = MeshData{};
        for (std::size_t i = 0; i < j["parts"].size(); ++i) {
            // A copy, because the placement keys are erased from it below.
            Json part = j["parts"][i];
            std::string where = "parts[" + std::to_string(i) + "]";
            Vec3 position(0), scale(1);
            Quat rotation = QuatIdentity();
            if (part.is_object()) {
                DataReader pk(part, err);
                if (!pk.Read("position", position) || !pk.Read("rotation", rotation) || !pk.Read("scale", scale))
                    return codec::Fail(err, where + "." + err);
                // The part's own kind does not know these keys and would refuse them. A part given
                // as a plain string has no placement and keeps the identity.
                part.erase("position");
                part.erase("rotation");
                part.erase("scale");
            }
            MeshData piece;
            if (!Build(part, piece, err, depth + 1)) return codec::Fail(err, where + ": " + err);
            // Applied right to left: scale first, then rotation, then position, so a part's
            // position is not affected by its own scale.
            out.Append(piece,
                       glm::translate(Mat4(1), position) * glm::mat4_cast(rotation) * glm::scale(Mat4(1), scale));
        }
        return true;
    }
    return codec::Fail(err, "unknown mesh kind \"" + kind + "\" (expected " + kKinds + ")");
}

}  // namespace

namespace {
// Expects a description that Build has accepted, since it reads "kind" without checking it.
std::string Kind(const Json& j) { return j.is_string() || j.contains("file") ? "file" : j["kind"].get<std::string>(); }
}  // namespace

// The lock is held for the lookup and the store but not for the build, so slow builds do not block
// other threads. Two threads may therefore build the same description at once; both meshes are
// valid and the later one stays in the cache.
bool MeshAsset::FromJson(MeshAsset& out, const Json& j, std::string& error)
{
    if (j.is_null()) {
        out = MeshAsset{};
        return true;
    }
    // The same description anywhere in the data is one mesh; copies of an object share it anyway.
    static std::mutex lock;
    static std::map<std::string, std::weak_ptr<const MeshData>> built;
    // For a named file the key is the name, not the content: while its mesh is in use, the file is
    // not read again.
    const std::string key = j.dump();
    {
        std::lock_guard guard(lock);
        // lock() gives null both for a new key and for a mesh whose last user has gone; either way
        // it is built again.
        if (auto live = built[key].lock()) {
            out = MeshAsset{Kind(j), live};
            return true;
        }
    }
    MeshData mesh;
    if (!Build(j, mesh, error, 0)) return false;
    // Checked before the optimiser sees the mesh, so that step can rely on well-formed data.
    if (!mesh.Validate(&error)) return codec::Fail(error, "the mesh came out malformed: " + error);
    MeshLod::OptimiseForGpu(mesh);
    auto data = std::make_shared<const MeshData>(std::move(mesh));
    std::lock_guard guard(lock);
    // Past 512 entries the expired ones are swept out; live ones stay, so the map may remain
    // larger than that.
    if (built.size() > 512) std::erase_if(built, [](const auto& e) { return e.second.expired(); });
    built[key] = data;
    out = MeshAsset{Kind(j), std::move(data)};
    return true;
}

bool FieldCodec<Material>::Load(Material& v, const Json& j, LoadContext*, std::string& err)
{
    if (!j.is_object()) return codec::Fail(err, "expected a material {\"colour\": ..., \"lit\": ...}");
    DataReader k(j, err);
    // Filled aside and copied at the end, so v is unchanged when any key is wrong. The texture is
    // not among the keys and keeps its default.
    Material m;
    if (!k.Only({"colour", "lit", "vertexColour", "alphaBlend", "doubleSided", "receiveShadows", "ground"}) ||
        !k.Read("colour", m.colour) || !k.Read("lit", m.lit) || !k.Read("vertexColour", m.vertexColour) ||
        !k.Read("alphaBlend", m.alphaBlend) || !k.Read("doubleSided", m.doubleSided) ||
        !k.Read("receiveShadows", m.receiveShadows) || !k.Read("ground", m.ground))
        return false;
    v = m;
    return true;
}
