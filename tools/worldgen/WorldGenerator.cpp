#include "tools/worldgen/WorldGenerator.h"

#include "engine/core/FieldCodecs.h"
#include "tools/worldgen/FarWriter.h"
#include "tools/worldgen/MapWriter.h"
#include "tools/worldgen/MenuForestWriter.h"
#include "tools/worldgen/PieceWriter.h"
#include "tools/worldgen/SeedRandom.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

constexpr float kSavePointClearing = 22;
constexpr float kHouseClearing = 15;
constexpr float kApproach = 9;  // spacing of the points that hold a road straight through a save point

Vec2 Flat(Vec3 v) { return Vec2(v.x, v.z); }
Vec2 Heading(float yawDeg) { return Vec2(std::sin(glm::radians(yawDeg)), std::cos(glm::radians(yawDeg))); }

bool WriteText(const std::filesystem::path& path, const std::string& text, std::string& error)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) {
        error = "cannot write '" + path.string() + "'";
        return false;
    }
    return true;
}

// A template document with at least one object; why names what the generator needs it for.
bool ReadTemplate(const std::string& path, const std::string& why, Json& doc, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open '" + path + "' (" + why + ")";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string fault;
    if (!ParseData(text.str(), doc, fault)) {
        error = DataError(path, "", fault);
        return false;
    }
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array() || doc["objects"].empty()) {
        error = path + ": not a template document";
        return false;
    }
    return true;
}

}  // namespace

// A piece holds its crates as objects of its own (a template cannot hold template instances), so the
// crate template must be one object; its components are copied into each.
bool WorldGenerator::ReadCrate(const std::string& path, std::string& error)
{
    crateComponents.clear();
    if (layout.crates.empty()) return true;
    Json doc;
    if (!ReadTemplate(path, "the pieces hold the world scene's crates", doc, error)) return false;
    if (doc["objects"].size() != 1 || !doc["objects"][0].is_object() || !doc["objects"][0].contains("components") ||
        !doc["objects"][0]["components"].is_array()) {
        error = path + ": a crate must be one object with components";
        return false;
    }
    crateComponents = doc["objects"][0]["components"].dump();
    return true;
}

bool WorldGenerator::ReadHouse(const std::string& path, std::string& error)
{
    houseWalls.clear();
    if (layout.houses.empty()) return true;
    Json doc;
    if (!ReadTemplate(path, "the house's walls are cut out of the navigation mesh", doc, error)) return false;
    std::string why;
    // The solid boxes on the template's root are its walls; triggers (the footstep zone) are not.
    std::vector<WorldBox> local;
    const auto& root = doc["objects"][0];
    if (root.contains("components"))
        for (const auto& c : root["components"]) {
            if (!c.is_object() || c.value("type", Json()) != "BoxCollider" || !c.contains("fields")) continue;
            DataReader f(c["fields"], why);
            bool trigger = false;
            WorldBox b;
            if (!f.Read("isTrigger", trigger) || !f.Read("center", b.center) || !f.Read("size", b.size)) {
                error = DataError(path, "objects[0].components: BoxCollider.fields", why);
                return false;
            }
            if (!trigger) local.push_back(b);
        }
    for (const LayoutSpot& h : layout.houses) {
        const Quat turn = QuatEuler(0, h.yaw, 0);
        for (const WorldBox& b : local) houseWalls.push_back({h.position + turn * b.center, b.size, h.yaw});
    }
    return true;
}

std::vector<RoadRoute> WorldGenerator::Routes(const std::vector<Clearing>& quarters) const
{
    std::vector<RoadRoute> routes;
    // The save points' loop, in id order, passing each one along its heading.
    RoadRoute loop;
    loop.closed = true;
    // A spline runs straight only between points in one line with their neighbours, so each save point
    // gets three points either side; those reaching halfway to the next save point are left out.
    const std::size_t count = layout.savePoints.size();
    for (std::size_t i = 0; i < count; ++i) {
        const LayoutSpot& s = layout.savePoints[i];
        const Vec2 p = Flat(s.position), h = Heading(s.yaw);
        const float before = glm::length(p - Flat(layout.savePoints[(i + count - 1) % count].position)) * 0.5f;
        const float after = glm::length(p - Flat(layout.savePoints[(i + 1) % count].position)) * 0.5f;
        for (int k = 3; k >= 1; --k)
            if (kApproach * float(k) < before) loop.waypoints.push_back(p - h * (kApproach * float(k)));
        loop.waypoints.push_back(p);
        for (int k = 1; k <= 3; ++k)
            if (kApproach * float(k) < after) loop.waypoints.push_back(p + h * (kApproach * float(k)));
    }
    if (layout.savePoints.size() > 1) routes.push_back(loop);

    // A long loop through the far clearings, and spurs to it from the outer save points.
    RoadRoute outer;
    outer.closed = true;
    for (const Clearing& c : quarters) outer.waypoints.push_back(c.centre);
    routes.push_back(outer);
    for (std::size_t i = 2; i < layout.savePoints.size() && i < 4; ++i) {
        const LayoutSpot& s = layout.savePoints[i];
        const Vec2 p = Flat(s.position);
        const Clearing* nearest = &quarters.front();
        for (const Clearing& c : quarters)
            if (glm::length(c.centre - p) < glm::length(nearest->centre - p)) nearest = &c;
        // The spur leaves along the road, on the save point's side that faces its clearing.
        const Vec2 out = Heading(s.yaw) * (glm::dot(Heading(s.yaw), nearest->centre - p) >= 0 ? 1.f : -1.f);
        const Vec2 start = p + out * (3 * kApproach);
        RoadRoute spur;
        spur.waypoints = {start, start + out * 30.f, nearest->centre};
        routes.push_back(spur);
    }
    return routes;
}

bool WorldGenerator::Generate(const WorldOptions& options, std::string& error)
{
    seed = options.seed;
    pieces = options.pieces;
    if (pieces < 1 || pieces > 32) {
        error = "--pieces must be 1 to 32";
        return false;
    }
    const std::filesystem::path assets(options.assets);
    if (!layout.Load((assets / "scenes" / "WorldFull.json").string(), error)) return false;
    if (!ReadHouse((assets / "templates" / "House.json").string(), error) ||
        !ReadCrate((assets / "templates" / "Crate.json").string(), error))
        return false;
    const float size = kPieceSize * float(pieces);
    for (const LayoutSpot& s : layout.savePoints)
        if (s.position.x < 100 || s.position.z < 100 || s.position.x > size - 100 || s.position.z > size - 100) {
            error = "save point " + std::to_string(s.id) + " is not 100 m inside the world (" +
                    PieceWriter::Number(size, 0) + " m square), where the ground rises into the edge";
            return false;
        }
    for (const std::string& p : layout.startPieces) {
        int x = -1, z = -1;
        char tail = 0;
        if (std::sscanf(p.c_str(), "piece_%d_%d%c", &x, &z, &tail) != 2 || x < 0 || z < 0 || x >= pieces ||
            z >= pieces) {
            error = "the world scene places \"" + p + "\", which is not a piece of this world";
            return false;
        }
    }

    ground.Build(seed, size);

    // Clearings: one round each save point and house at the height the scene gives them, and a few of
    // the ground's own height out in the forest, one in each quarter of the world.
    clearings.clear();
    for (const LayoutSpot& s : layout.savePoints)
        clearings.push_back({Flat(s.position), kSavePointClearing, 35, s.position.y});
    for (const LayoutSpot& h : layout.houses) clearings.push_back({Flat(h.position), kHouseClearing, 30, h.position.y});
    SeedRandom random(seed, 3);
    std::vector<Clearing> quarters;
    const Vec2 middle(size * 0.5f);
    // Each pair of draws is taken z first, one statement each: in one argument list their order would
    // be the compiler's to choose, and it chooses differently on x86-64 and on arm64.
    for (Vec2 q : {Vec2(0.75f, 0.25f), Vec2(0.25f, 0.25f), Vec2(0.25f, 0.75f), Vec2(0.75f, 0.75f)}) {
        const float dz = float(random.Range(-0.08, 0.08));
        const float dx = float(random.Range(-0.08, 0.08));
        const Vec2 c = q * size + Vec2(dx, dz) * size;
        quarters.push_back({c, float(random.Range(16, 26)), 40, ground.Natural(c.x, c.y)});
    }
    for (const Clearing& q : quarters) clearings.push_back(q);
    for (int i = 0; i < 3; ++i) {
        const float dz = float(random.Range(-0.3, 0.3));
        const float dx = float(random.Range(-0.3, 0.3));
        const Vec2 c = middle + Vec2(dx, dz) * size;
        clearings.push_back({c, float(random.Range(10, 16)), 25, ground.Natural(c.x, c.y)});
    }
    ground.Flatten(clearings);
    roads.Lay(Routes(quarters), seed, ground, clearings);
    ground.Carve(roads);
    vegetation.Grow(seed, ground, roads, clearings, layout);
    ground.Cover(roads, vegetation);
    std::string missing;
    for (const std::string& p : StartPiecesNeeded())
        if (std::find(layout.startPieces.begin(), layout.startPieces.end(), p) == layout.startPieces.end())
            missing += (missing.empty() ? "" : ", ") + p;
    if (!missing.empty()) {
        error = "the world scene must place the pieces round its save points at start; add " + missing;
        return false;
    }
    return true;
}

Vec3 WorldGenerator::PieceMiddle(int x, int z) const
{
    const float cx = (float(x) + 0.5f) * kPieceSize, cz = (float(z) + 0.5f) * kPieceSize;
    return {cx, ground.HeightAt(cx, cz), cz};
}

// The ground a player stands on, the crates of the clearing and the creatures coming out 25 to 36 m
// off are all within kStartReach of the save point, so the pieces under that disc are in the world
// from its first frame; the streamer brings the rest.
std::vector<std::string> WorldGenerator::StartPiecesNeeded() const
{
    constexpr float kStartReach = 40;
    std::vector<std::string> names;
    for (const LayoutSpot& s : layout.savePoints)
        for (float dz = -kStartReach; dz <= kStartReach; dz += 5)
            for (float dx = -kStartReach; dx <= kStartReach; dx += 5) {
                if (dx * dx + dz * dz > kStartReach * kStartReach) continue;
                const int x = int(std::floor((s.position.x + dx) / kPieceSize));
                const int z = int(std::floor((s.position.z + dz) / kPieceSize));
                if (x < 0 || z < 0 || x >= pieces || z >= pieces) continue;
                const std::string name = PieceName(x, z);
                if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
            }
    std::sort(names.begin(), names.end());
    return names;
}

bool WorldGenerator::Write(const WorldOptions& options, std::string& error) const
{
    const std::filesystem::path out(options.out), geometry(options.geometry);
    std::error_code ec;
    for (const auto& dir : {out / "scenes", out / "terrain", out / "templates", out / "data", geometry}) {
        std::filesystem::create_directories(dir, ec);
        if (ec) {
            error = "cannot make the folder '" + dir.string() + "': " + ec.message();
            return false;
        }
    }
    const FarWriter far(*this, seed);
    for (int z = 0; z < pieces; ++z)
        for (int x = 0; x < pieces; ++x) {
            const std::string name = PieceName(x, z);
            const PieceWriter piece(*this, x, z, seed);
            const std::string scene = piece.Scene();
            if (!WriteText(out / "scenes" / (name + ".json"), scene, error) ||
                !WriteText(geometry / (name + ".json"), piece.NavInput(), error) ||
                !piece.WriteTerrain((out / "terrain" / (name + ".terrain")).string(), error))
                return false;
            // The pieces the world scene places at start are also templates, as the same document.
            if (std::find(layout.startPieces.begin(), layout.startPieces.end(), name) != layout.startPieces.end() &&
                !WriteText(out / "templates" / (name + ".json"), scene, error))
                return false;
            if (!far.WriteGround(x, z, (out / "terrain" / (FarTerrainName(x, z) + ".terrain")).string(), error))
                return false;
            if (far.InBlock(x, z) && x == FarWriter::BlockCorner(x) && z == FarWriter::BlockCorner(z) &&
                !far.WriteBlockGround(
                    x, z, (out / "terrain" / (FarWriter::BlockTerrainName(x, z) + ".terrain")).string(), error))
                return false;
        }
    for (int row = 0; row < far.Rows(); ++row)
        if (!WriteText(out / "templates" / (FarWriter::Name(row) + ".json"), far.Template(row), error)) return false;
    if (!WriteText(out / "data" / "roads.json", RoadsDocument(), error)) return false;
    const MapWriter map(*this);
    const MenuForestWriter menu(*this, seed);
    return WriteText(out / "templates" / (std::string(MapWriter::kName) + ".json"), map.Template(), error) &&
           map.WriteTerrain((out / "terrain" / (std::string(MapWriter::kName) + ".terrain")).string(), error) &&
           WriteText(out / "scenes" / (std::string(MenuForestWriter::kName) + ".json"), menu.Scene(), error) &&
           menu.WriteTerrain((out / "terrain" / (std::string(MenuForestWriter::kName) + ".terrain")).string(), error);
}

// One road a line, its points flat as x, y, z after one another, to the centimetre.
std::string WorldGenerator::RoadsDocument() const
{
    std::string doc = "{\"roads\": [\n";
    for (std::size_t r = 0; r < roads.roads.size(); ++r) {
        const std::vector<Vec3>& road = roads.roads[r];
        const bool closed = road.size() > 2 && road.front() == road.back();
        doc += std::string("  {\"closed\": ") + (closed ? "true" : "false") + ", \"points\": [";
        for (std::size_t i = 0; i < road.size(); ++i)
            doc += (i ? ", " : "") + PieceWriter::Number(road[i].x, 2) + ", " + PieceWriter::Number(road[i].y, 2) +
                   ", " + PieceWriter::Number(road[i].z, 2);
        doc += r + 1 < roads.roads.size() ? "]},\n" : "]}\n";
    }
    return doc + "]}\n";
}
