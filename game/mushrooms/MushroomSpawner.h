#pragma once
// A mushroom spot: every 3 s it measures the distance to the player; nearer than spawnDistance it
// fills a square round itself (430 m across unless set) once with pooled mushrooms on the navigation
// mesh, farther than despawnDistance it gives them back. The band between keeps a player on the edge
// from making mushrooms flicker in and out. A spot that goes (with its piece of the world) gives its
// mushrooms back too.

#include "engine/core/Behaviour.h"
#include "engine/pool/ObjectPool.h"

#include <array>
#include <vector>

class MushroomSpawner : public Behaviour {
public:
    static constexpr std::array<const char*, 9> mushroomGoodNames = {
        "Bilyak",     "Grib zontic",       "Grib zontic 2", "Grib zontic 3", "Lisichka",
        "Lisichka 2", "Pechrycha Polyova", "Syroizhka",     "Syroizhka 2"};
    static constexpr std::array<const char*, 2> mushroomBadNames = {"Blida poganka", "Muhomor"};

    static constexpr float kHalfSide = 215;     // of the filled square, by default
    static constexpr float kQueryHeight = 125;  // world height the ground is searched from
    static constexpr float kReach = 100;        // of that search
    static constexpr float kLift = 0.35f;       // a mushroom's origin above the ground point
    static constexpr int kSettleSteps = 4;      // searches from the ground found, settling under a point
    static constexpr float kOnTheSpot = 0.75f;  // a mushroom stands on its own point, off the mesh by this much
    static constexpr int kGroupMin = 1;         // mushrooms of a kind growing together
    static constexpr int kGroupMax = 3;
    static constexpr float kGroupSpread = 0.7f;  // the farthest one of a group stands from its foot
    static constexpr float kTrunkSearch = 8;     // a group goes to the nearest trunk or stump this near its point
    static constexpr float kOffTheBark = 0.35f;  // a group's foot beyond the trunk's radius

    float spawnDistance = 215;
    float despawnDistance = 250;
    float halfSide = kHalfSide;  // of the filled square
    bool spawned = false;
    std::vector<PoolHandle> mushrooms;  // the last fill's results in spawn order, empty ones included

    static void Describe(TypeInfo<MushroomSpawner>& t);

    // A pooled copy of the named mushroom on the navigation ground nearest to x, z, as a fill sets
    // one; empty when there is no ground or no such mushroom.
    static PoolHandle SpawnAt(const char* name, float x, float z);
    static bool GroundUnder(float x, float z, Vec3& out);  // on the forest's navigation ground, or nearest it

    void CheckDistance();
    void SpawnMushroom();
    void DespawnMushroom();
    Routine FirstCheck();  // the first check, once the spot's scene has finished loading

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void Pass(int attempts, const char* const* names, int count, Vec3 spot);
    struct Foot {
        Vec2 at;     // where a group grows
        Vec2 trunk;  // the tree it grows at, and its trunk's radius (0: in the open)
        float radius;
    };
    static Foot AtATrunk(float x, float z);
    static PoolHandle SpawnOn(const char* name, Vec2 at, Vec3 ground);
    Transform* Player();

    Ref<GameObject> player;  // its position is read while it is inactive too (driving)
};
