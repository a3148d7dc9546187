#pragma once
// The world's one navigation mesh: streamed pieces add their baked tiles and take them away again.

#include "engine/core/Math.h"
#include "engine/nav/NavArea.h"
#include "engine/nav/NavTileSet.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class dtNavMesh;
class dtNavMeshQuery;
struct dtMeshTile;

// What FindPath found: no path, one that ends as near the end as the mesh reaches, or one to the end.
enum class NavPath { None, Partial, Complete };

struct NavMeshSettings {
    float tileSize = 62.5f;      // must match the baked tiles
    int maxTiles = 1024;         // tiles loaded at once: a 2 km square of the world
    int maxPolysPerTile = 4096;  // with maxTiles, must leave 10 of a polygon id's 32 bits for reuse counts
};

class NavMesh {
public:
    explicit NavMesh(const NavMeshSettings& settings = {});
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // tiles
    int AddTiles(const std::string& path);  // loads a .nav file; a handle, or 0 after one logged error
    int AddTiles(const NavTileSet& tiles);  // the same for tiles already in memory
    void RemoveTiles(int handle);           // takes those tiles away, added or not; unknown handles are ignored
    int TileCount() const;                  // tiles loaded now

    // The same spread over frames: BeginTiles checks the set and gives its handle with no tile in yet;
    // AddSomeTiles adds its tiles while ms lasts (the first of a call whenever ms is above 0; a
    // further one only when the last one's time, taken as at most 1 ms, still fits) and is true
    // once none is left. A tile Detour refuses takes the set's tiles away again
    // after one logged error, and sets handle to 0.
    int BeginTiles(NavTileSet tiles);
    bool AddSomeTiles(int& handle, double ms);

    // queries
    // Nearest point of a polygon whose area is in areaMask, no farther than maxDistance in 3D.
    bool SamplePosition(Vec3 point, float maxDistance, uint32_t areaMask, Vec3* outPoint) const;
    // The corners of the shortest way over polygons whose area is in areaMask, from the polygon
    // nearest `from` to the one nearest `to` (each looked for within kPathSnap across and
    // kPathSnapUp up and down), both ends included. Partial when `to` cannot be reached from
    // `from`: the corners then end where the mesh comes nearest to it. One thread at a time.
    NavPath FindPath(Vec3 from, Vec3 to, uint32_t areaMask, std::vector<Vec3>& corners) const;
    static constexpr float kPathSnap = 2.0f;
    static constexpr float kPathSnapUp = 4.0f;

    bool Valid() const { return mesh != nullptr; }
    // The tile grid is the settings' until the first tiles come; an empty mesh then takes theirs.  // false when the
    // settings were refused
    const NavMeshSettings& Settings() const { return settings; }
    dtNavMesh* DetourMesh() const { return mesh; }  // for NavCrowd

private:
    struct Candidate;
    struct TileIndex;
    float ClosestOnPoly(const dtMeshTile& tile, int poly, Vec3 p, float best2, Vec3& closest) const;
    bool SampleTile(const TileIndex& index, Vec3 p, uint16_t flags, float& best2, Vec3& bestPoint) const;
    int Slot(const dtMeshTile* tile) const;
    dtNavMeshQuery* Query() const;

    bool Regrid(float tileSize);  // while empty
    NavMeshSettings settings;
    dtNavMesh* mesh = nullptr;
    mutable dtNavMeshQuery* query = nullptr;            // made by the first FindPath
    std::vector<std::unique_ptr<TileIndex>> tileIndex;  // per Detour tile slot: where its polygons lie
    struct Adding {
        NavTileSet set;
        size_t next = 0;  // the first tile not yet in
    };
    std::map<int, std::vector<uint32_t>> loaded;  // handle -> Detour tile refs
    std::map<int, Adding> adding;                 // handle -> what is left to add
    double tileMs = 0;                            // what the last tile took to add
    int loadedTiles = 0;
    int nextHandle = 1;
};
