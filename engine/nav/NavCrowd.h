#pragma once
// Walkers on the NavMesh: steered along paths, kept apart from each other, moved by Update(dt).

#include "engine/core/Math.h"
#include "engine/nav/NavArea.h"

#include <cstdint>
#include <unordered_map>

class NavMesh;
class dtCrowd;

struct NavAgentParams {
    float radius = 0.5f;
    float height = 2.0f;
    float speed = 3.5f;               // top speed; 0 holds the agent still
    float acceleration = 8.0f;        // also how hard it brakes
    float stoppingDistance = 0.0f;    // stops this far (along the path) short of the destination
    uint32_t areaMask = NavAllAreas;  // areas it may walk on
};

class NavCrowd {
public:
    explicit NavCrowd(NavMesh& mesh, int maxAgents = 256, float maxAgentRadius = 2.0f);
    ~NavCrowd();
    NavCrowd(const NavCrowd&) = delete;
    NavCrowd& operator=(const NavCrowd&) = delete;

    // agents
    int AddAgent(Vec3 position, const NavAgentParams& params);  // an id, or 0 when the crowd is full
    void RemoveAgent(int id);
    void SetParams(int id, const NavAgentParams& params);
    NavAgentParams Params(int id) const;
    void SetSpeed(int id, float speed);
    void SetEnabled(int id, bool enabled);  // a disabled agent stands where it is and blocks no one
    bool Enabled(int id) const;
    bool Warp(int id, Vec3 point);  // jumps to the mesh near point; drops the path

    // paths
    bool SetDestination(int id, Vec3 point);  // false when no mesh is near point
    void ResetPath(int id);                   // forget the destination and slow to a stop
    bool HasPath(int id) const;               // a path to the destination is being followed
    bool PathPending(int id) const;           // a destination is set but its path not found yet
    bool ReachedDestination(int id) const;    // path complete and within the stopping distance
    float RemainingDistance(int id) const;    // along the path to its end; 0 without one
    Vec3 Destination(int id) const;           // where it is headed, on the mesh

    // state
    Vec3 Position(int id) const;
    Vec3 Velocity(int id) const;
    bool OnNavMesh(int id) const;  // false while no loaded tile is under it
    int AgentCount() const { return int(agents.size()); }

    void Update(float dt);  // one step of steering and movement

    float destinationSnap = 5.0f;  // how far a destination may be from the mesh

private:
    struct Agent {
        NavAgentParams params;
        int slot = -1;  // index in the Detour crowd; -1 while disabled
        bool enabled = true;
        bool hasDestination = false;
        Vec3 destination{0};
        Vec3 position{0};   // kept while out of the Detour crowd
        float retryIn = 0;  // seconds until a dropped target is asked for again
    };

    Agent* Find(int id);
    const Agent* Find(int id) const;
    int FilterFor(uint32_t areaMask);
    bool Join(Agent& a, Vec3 position);
    void Leave(Agent& a);
    void Request(Agent& a);
    void Configure(Agent& a, float maxSpeed);
    float PathLength(const Agent& a) const;
    float DistanceFromCorners(const Agent& a, bool& complete) const;

    NavMesh& mesh;
    dtCrowd* crowd = nullptr;
    std::unordered_map<int, Agent> agents;
    uint32_t filterMasks[16] = {};
    int filterCount = 0;
    int nextId = 1;
    unsigned updates = 0;  // Update calls so far, to spread occasional work over the agents
};
