#pragma once
// Keeps up to aiCount creatures round the player: it rides on the player, so its spawn points
// (its children) go wherever the player goes, and every 10 s it places one creature from its
// templates at a random spawn point, first recycling the farthest when the population is full.
// Stopped, with every creature gone, while the player drives and after a continue.

#include "game/world/CreatureSpawns.h"

#include <vector>

class AISpawner : public CreatureSpawns {
public:
    int aiCount = 1;                                 // the most creatures alive at once
    std::vector<Ref<GameObject>> spawnPointList;     // where creatures appear, near the nav mesh
    std::vector<Ref<GameObject>> spawnTemplateList;  // each with an AggressiveAI or a TimidAI
    std::vector<Ref<GameObject>> spawnAIList;        // out now, in spawn order until the next sort
    Ref<GameObject> playerTransform;

    static constexpr float kFirstSpawn = 1;      // s after starting
    static constexpr float kSpawnPeriod = 10;    // s between steps
    static constexpr float kSearchRadius = 100;  // round a spawn point for the nav mesh
    static constexpr float kMinSeparation = 10;  // from every live creature

    static void Describe(TypeInfo<AISpawner>& t);

    void SpawnAI();  // one step: recycle the farthest when full, then one attempt
    void StopSpawn() override;
    void StartSpawn() override;

protected:
    void Start() override;

private:
    static void Remove(GameObject& creature);  // despawned, and back to the pool
};
