#pragma once
// A walker on the world's navigation mesh: the crowd steers it along its path, the object follows and
// turns to face where it is going.

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

// Fields may be changed at any time and apply from the next frame. A disabled agent (or one on an
// inactive object) stands where it is, blocks no one and keeps its destination. Moving the object by
// hand (a pool handing it out at a spawn point) puts the agent there on the mesh, keeping its
// destination; Warp does the same and drops the path.
class NavAgent : public Behaviour {
public:
    float speed = 3.5f;          // top speed, m/s
    float acceleration = 8;      // m/s², also how hard it brakes
    float angularSpeed = 360;    // degrees a second it turns towards its velocity
    float stoppingDistance = 0;  // comes to rest this far short of the destination, along the path
    float radius = 0.5f;
    float height = 2;
    int areaMask = -1;       // areas it may walk on, a bit each; -1 = all
    bool isStopped = false;  // brakes and holds on its path until cleared

    static void Describe(TypeInfo<NavAgent>& t);

    // paths
    bool SetDestination(const Vec3& target);  // false when no mesh is near the target
    void ResetPath();                         // forgets the destination and slows to a stop
    bool Warp(const Vec3& position);          // jumps to the mesh near position; false when there is none
    Vec3 destination() const;                 // on the mesh
    bool hasPath() const;
    bool pathPending() const;         // a destination is set but its path not found yet
    float remainingDistance() const;  // along the path to its end; 0 without one
    bool ReachedDestination() const;  // the path is complete and it is within its stopping distance

    // state
    Vec3 velocity() const;
    bool isOnNavMesh() const;
    int AgentId() const { return agent; }  // in Navigation::Crowd(); 0 before it was first enabled

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class Navigation;
    void SyncParams();
    void Follow(float dt);  // the object to the agent, facing its velocity

    int agent = 0;
    bool hasPending = false;  // a destination asked for before the agent existed
    Vec3 pending{0};
    Vec3 placed{0};  // where this last put the object
    struct Applied {
        float speed, acceleration, stoppingDistance, radius, height;
        int areaMask;
        bool operator==(const Applied&) const = default;
    } applied{};
};
