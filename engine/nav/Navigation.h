#pragma once
// The navigation service of the world: its one NavMesh, which NavMeshData components fill piece by
// piece, and its one NavCrowd, which moves the NavAgent components once a frame after the Update
// hooks, on scaled time. Install() after Engine::Init(). Tiles of a piece woken by a scene load are
// read on a worker thread and join the mesh in a later frame; any use of the mesh (Mesh, Crowd,
// SamplePosition) first takes in every tile set still on its way.

#include "engine/nav/NavCrowd.h"
#include "engine/nav/NavMesh.h"

#include <cstdint>
#include <string>

class NavAgent;
class NavMeshData;

class Navigation {
public:
    static void Install(const NavMeshSettings& settings = {});  // again: nothing, the first settings hold
    static bool Installed();                                    // since Install, until Engine::Shutdown
    // The installed mesh and crowd. Before Install: a logged error and an empty mesh and crowd that
    // belong to no world and never move anything.
    static NavMesh& Mesh();
    static NavCrowd& Crowd();
    // The nearest navigable point within maxDistance whose area is in areaMask (-1: every area).
    static bool SamplePosition(Vec3 point, float maxDistance, uint32_t areaMask, Vec3& out);
    static void Step(float dt);  // what the per-frame system runs

private:
    friend class NavAgent;
    friend class NavMeshData;
    static void Add(NavAgent* agent);
    static void Remove(NavAgent* agent);
    static void AddTilesLater(NavMeshData* data, const std::string& path);  // read on a worker
    static void Forget(NavMeshData* data);          // its tiles, if still on their way, are dropped
    static bool TakeInTiles(double ms, bool wait);  // true when no tile set is on its way
    static NavMesh* MeshAsIs();                     // without taking anything in; nullptr before Install
};

void RegisterNavComponents();  // NavMeshData and NavAgent
