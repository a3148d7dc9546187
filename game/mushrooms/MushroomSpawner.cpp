#include "game/mushrooms/MushroomSpawner.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavArea.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "game/flow/PlayerLoader.h"
#include "game/mushrooms/SpawnManager.h"
#include "game/player/FpsController.h"

#include <cmath>
#include <limits>

void MushroomSpawner::Describe(TypeInfo<MushroomSpawner>& t)
{
    t.Field("spawnDistance", &MushroomSpawner::spawnDistance)
        .Field("despawnDistance", &MushroomSpawner::despawnDistance)
        .Field("halfSide", &MushroomSpawner::halfSide)
        .Op("CheckDistance", &MushroomSpawner::CheckDistance)
        .Op("FirstCheck", &MushroomSpawner::FirstCheck)
        .Op("SpawnMushroom", &MushroomSpawner::SpawnMushroom)
        .Op("DespawnMushroom", &MushroomSpawner::DespawnMushroom);
}

// A spot woken with its piece checks once the piece is all in: its navigation tiles may still be on
// their way, and asking for the ground before then would make the frame wait for them.
void MushroomSpawner::Start()
{
    Player();
    const Scene* scene = gameObject().GetScene();
    if (scene && scene->takingIn) StartRoutine("FirstCheck");
    else CheckDistance();
}

void MushroomSpawner::OnDestroy() { DespawnMushroom(); }

Routine MushroomSpawner::FirstCheck()
{
    Ref<Scene> scene(gameObject().GetScene());
    co_await WaitUntil([scene] { return !scene || !scene->takingIn; });
    CheckDistance();
}

// The player's node, taken from the first-person controller; looked for again while there is none
// (a spot may wake before the player is placed).
Transform* MushroomSpawner::Player()
{
    if (!player)
        if (FpsController* c = FpsController::fpsController()) player = &c->gameObject();
    return player ? &player->transform() : nullptr;
}

void MushroomSpawner::CheckDistance()
{
    if (Transform* p = Player()) {
        const float d = glm::distance(transform().Position(), p->Position());
        if (d < spawnDistance) SpawnMushroom();
        else if (d > despawnDistance) DespawnMushroom();
    }
    Invoke("CheckDistance", 3);
}

void MushroomSpawner::SpawnMushroom()
{
    if (spawned) return;
    mushrooms.clear();
    const Vec3 spot = transform().Position();
    PlayerLoader* loader = WorldContext::Get<PlayerLoader>();
    const int good = loader ? loader->mushroomsGoodPerArea : 80;
    const int bad = loader ? loader->mushroomsBadPerArea : 20;
    Pass(good, mushroomGoodNames.data(), int(mushroomGoodNames.size()), spot);
    Pass(bad, mushroomBadNames.data(), int(mushroomBadNames.size()), spot);
    spawned = true;
}

// Mushrooms grow where a tree's roots feed them: each group of one to three of a kind stands at the
// foot of the trunk or stump nearest a drawn point (or in the open where neither is near), a hand or
// two apart. Every attempt is one mushroom and one entry of the list, as it was when each stood alone.
void MushroomSpawner::Pass(int attempts, const char* const* names, int count, Vec3 spot)
{
    int left = 0;  // of the group under way
    const char* name = nullptr;
    Foot foot{Vec2(0), Vec2(0), 0};
    for (int i = 0; i < attempts; ++i) {
        if (left == 0) {
            const float rx = Random::Range(spot.x - halfSide, spot.x + halfSide);
            const float rz = Random::Range(spot.z - halfSide, spot.z + halfSide);
            name = names[Random::Range(0, count)];
            left = Random::Range(kGroupMin, kGroupMax + 1);
            foot = AtATrunk(rx, rz);
        }
        --left;
        const float angle = Random::Range(0.f, 6.2831853f);
        const float off = Random::Range(kGroupSpread * 0.3f, kGroupSpread);
        Vec2 at = foot.at + Vec2(std::cos(angle), std::sin(angle)) * off;
        // Never into the bark: one drawn behind the foot is moved round the trunk.
        if (const Vec2 out = at - foot.trunk; foot.radius > 0 && glm::length(out) < foot.radius + kOffTheBark)
            at = foot.trunk + (glm::length(out) > 1e-3f ? glm::normalize(out) : glm::normalize(foot.at - foot.trunk)) *
                                  (foot.radius + kOffTheBark);
        Vec3 ground;
        if (GroundUnder(at.x, at.y, ground)) mushrooms.push_back(SpawnOn(name, at, ground));
    }
}

// The foot of the nearest trunk or stump within kTrunkSearch of x, z: a point just off its bark on a
// side drawn at random; x, z itself when neither stands near.
MushroomSpawner::Foot MushroomSpawner::AtATrunk(float x, float z)
{
    Foot foot{{x, z}, {x, z}, 0};
    Vec3 ground;
    if (!GroundUnder(x, z, ground)) return foot;
    float best = std::numeric_limits<float>::infinity();
    Vec2 trunk(x, z);
    float radius = 0;
    for (Collider* c : Physics::OverlapSphere(ground + Vec3(0, 1, 0), kTrunkSearch, Physics::AllLayers,
                                              QueryTriggerInteraction::Ignore)) {
        auto* capsule = dynamic_cast<CapsuleCollider*>(c);
        if (!capsule) continue;
        const std::string& group = capsule->gameObject().name;
        if (group.rfind("Trunks", 0) != 0 && group.rfind("Stumps", 0) != 0) continue;
        const Vec3 centre = capsule->transform().TransformPoint(capsule->center);
        const float d = glm::length(Vec2(centre.x - x, centre.z - z));
        if (d < best) best = d, trunk = Vec2(centre.x, centre.z), radius = capsule->radius;
    }
    if (!std::isfinite(best)) return foot;
    const float angle = Random::Range(0.f, 6.2831853f);
    return {trunk + Vec2(std::cos(angle), std::sin(angle)) * (radius + kOffTheBark), trunk, radius};
}

PoolHandle MushroomSpawner::SpawnAt(const char* name, float x, float z)
{
    Vec3 ground;
    return GroundUnder(x, z, ground) ? SpawnOn(name, {x, z}, ground) : PoolHandle{};
}

// Where it was asked for, at the ground's height there (or on the nearest ground, when that is
// farther off); turned any way, as they grow.
PoolHandle MushroomSpawner::SpawnOn(const char* name, Vec2 at, Vec3 ground)
{
    if (glm::length(Vec2(ground.x, ground.z) - at) <= kOnTheSpot) ground = Vec3(at.x, ground.y, at.y);
    const Quat turn = QuatEuler(0, Random::Range(0.f, 360.f), 0);
    return SpawnManager::Spawn(name, ground + Vec3(0, kLift, 0), turn);
}

// The nearest ground to a point high above is the highest ground round it, not what lies under
// it: each later search starts from the height found, so it settles on the ground under x, z, or
// (under a road, a trunk's hole or past the edge of the ground) on the forest ground nearest to it.
bool MushroomSpawner::GroundUnder(float x, float z, Vec3& out)
{
    const uint32_t mask = NavAreaBit(NavAreaGround);
    if (!Navigation::SamplePosition({x, kQueryHeight, z}, kReach, mask, out)) return false;
    for (int i = 0; i < kSettleSteps; ++i)
        if (!Navigation::SamplePosition({x, out.y, z}, kReach, mask, out)) return false;
    return true;
}

// Only copies still out under this fill go back: one the player took went back already, and the
// pool may have handed it to another spot since.
void MushroomSpawner::DespawnMushroom()
{
    if (!spawned) return;
    for (const PoolHandle& h : mushrooms)
        if (ObjectPool::IsOut(h)) SpawnManager::Despawn(h.object.Get());
    spawned = false;
}
