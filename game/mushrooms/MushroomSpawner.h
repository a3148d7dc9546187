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

    float spawnDistance = 215;
    float despawnDistance = 250;
    float halfSide = kHalfSide;  // of the filled square
    bool spawned = false;
    std::vector<PoolHandle> mushrooms;  // the last fill's results in spawn order, empty ones included

    static void Describe(TypeInfo<MushroomSpawner>& t);

    void CheckDistance();
    void SpawnMushroom();
    void DespawnMushroom();
    Routine FirstCheck();  // the first check, once the spot's scene has finished loading

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void Pass(int attempts, const char* const* names, int count, Vec3 spot);
    Transform* Player();

    Ref<GameObject> player;  // its position is read while it is inactive too (driving)
};
