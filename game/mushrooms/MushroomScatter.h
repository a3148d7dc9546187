#pragma once
// Drops a fixed number of mushrooms once, when its scene starts, at random points on the top faces
// of spawn areas. Its copies are ordinary objects, not pooled; SetMushrooms turns them into plain
// triggers the player can walk into.

#include "engine/core/Behaviour.h"

#include <vector>

class SpawnArea;

class MushroomScatter : public Behaviour {
public:
    int mushroomCount = 0;
    static constexpr int kMaxMushroomCount = 2000;  // data holds the count to this: copies drawn every frame
    std::vector<Ref<GameObject>> mushroomTemplates;
    std::vector<Ref<SpawnArea>> spawnAreas;  // the designer's, then every active one found at start
    std::vector<Ref<GameObject>> mushroomList;

    static void Describe(TypeInfo<MushroomScatter>& t);

    void SetMushrooms();

protected:
    void Start() override;
};
