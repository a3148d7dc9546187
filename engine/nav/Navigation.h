#pragma once
// The navigation service of the world: its one NavMesh, which NavMeshData components fill piece by
// piece, and its one NavCrowd, which moves the NavAgent components once a frame after the Update
// hooks, on scaled time. Install() after Engine::Init().

#include "engine/nav/NavCrowd.h"
#include "engine/nav/NavMesh.h"

#include <cstdint>

class NavAgent;

class Navigation {
public:
    static void Install(const NavMeshSettings& settings = {});  // again: nothing, the first settings hold
    static bool Installed();                // since Install, until Engine::Shutdown
    // The installed mesh and crowd. Before Install: a logged error and an empty mesh and crowd that
    // belong to no world and never move anything.
    static NavMesh& Mesh();
    static NavCrowd& Crowd();
    // The nearest navigable point within maxDistance whose area is in areaMask (-1: every area).
    static bool SamplePosition(Vec3 point, float maxDistance, uint32_t areaMask, Vec3& out);
    static void Step(float dt);             // what the per-frame system runs

private:
    friend class NavAgent;
    static void Add(NavAgent* agent);
    static void Remove(NavAgent* agent);
};

void RegisterNavComponents();               // NavMeshData and NavAgent
