/*
 * Builds rolling ground from sine waves, scatters trees over it, flies a camera above it from the
 * control axes and fades a panel on a button press. The heights made in DemoWorld::OnCreate are
 * shared through demoTerrain, which DemoFlyer::Update reads each frame to stay above the ground.
 * Until a DemoWorld has been created the flyer simply keeps its own height.
 */
#include "app/demo/DemoWorld.h"

#include "engine/controls/Controls.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/data/TerrainData.h"
#include "engine/render/ForestBatch.h"
#include "engine/render/TerrainRenderer.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"

#include <algorithm>
#include <cmath>

namespace {
std::shared_ptr<TerrainData> demoTerrain;

float Hills(float x, float z)
{
    // The factors 6, 3 and 1.2 bound the height to 10.2 either side of zero; the broadest wave
    // repeats about every 299 metres along x.
    return 6 * std::sin(x * 0.021f) * std::cos(z * 0.017f) + 3 * std::sin(x * 0.053f + 1.3f) * std::sin(z * 0.047f) +
           1.2f * std::sin((x + z) * 0.11f);
}
}  // namespace

void DemoWorld::Describe(TypeInfo<DemoWorld>& t)
{
    t.Field("seed", &DemoWorld::seed).Field("trees", &DemoWorld::trees).Field("size", &DemoWorld::size);
}

void DemoWorld::OnCreate()
{
    auto terrain = std::make_shared<TerrainData>();
    terrain->name = "demo";
    terrain->cellSize = 2;
    // One more sample than cells, so both edges have heights: size 300 with cells of 2 gives 151
    // samples a side, from -150 to 150.
    terrain->rows = terrain->cols = int(size / terrain->cellSize) + 1;
    terrain->origin = Vec3(-size / 2, 0, -size / 2);
    terrain->heights.resize(size_t(terrain->rows) * size_t(terrain->cols));
    for (int r = 0; r < terrain->rows; ++r)
        for (int c = 0; c < terrain->cols; ++c)
            terrain->heights[size_t(r) * size_t(terrain->cols) + size_t(c)] = Hills(
                terrain->origin.x + float(c) * terrain->cellSize, terrain->origin.z + float(r) * terrain->cellSize);
    demoTerrain = terrain;
    if (auto* tr = GetComponent<TerrainRenderer>()) tr->terrainData = terrain;

    if (auto* forest = GetComponent<ForestBatch>()) {
        // Seeded just before the scatter, so the draws below repeat for the same seed, size and
        // tree count.
        Random::InitState(uint64_t(seed));
        for (auto& kind : forest->kinds) kind.instances.clear();
        for (int i = 0; i < trees && !forest->kinds.empty(); ++i) {
            float x = Random::Range(-size / 2 + 4, size / 2 - 4), z = Random::Range(-size / 2 + 4, size / 2 - 4);
            // 400 is 20 squared, so nothing stands within 20 metres of the middle. A skipped try
            // is not replaced, so fewer than trees may be planted.
            if (x * x + z * z < 400) continue;  // a clearing round the start
            ForestInstance tree{Vec3(x, terrain->HeightAt(x, z) - 0.2f, z), Random::Range(0.f, 360.f),
                                Random::Range(0.7f, 1.3f)};
            forest->kinds[size_t(i) % forest->kinds.size()].instances.push_back(tree);
        }
        forest->Rebuild();
    }
}

void DemoFlyer::Describe(TypeInfo<DemoFlyer>& t)
{
    t.Field("speed", &DemoFlyer::speed)
        .Field("turnRate", &DemoFlyer::turnRate)
        .Field("groundClearance", &DemoFlyer::groundClearance);
}

void DemoFlyer::Update()
{
    yaw += Controls::GetAxis("MouseX") * turnRate;
    // Stopping at 80 degrees keeps the view short of straight up or down.
    pitch = std::clamp(pitch - Controls::GetAxis("MouseY") * turnRate, -80.f, 80.f);
    transform().SetRotation(QuatEuler(pitch, yaw, 0));
    // The heading comes from yaw alone, so looking down does not slow the flight. Yaw 0 faces +z
    // with right along +x.
    Vec3 flat = glm::normalize(Vec3(std::sin(glm::radians(yaw)), 0, std::cos(glm::radians(yaw))));
    Vec3 right(flat.z, 0, -flat.x);
    Vec3 move = flat * Controls::GetAxis("Vertical") + right * Controls::GetAxis("Horizontal");
    Vec3 p = transform().Position() + move * speed * Time::deltaTime;
    if (demoTerrain) p.y = demoTerrain->HeightAt(p.x, p.z) + groundClearance;
    transform().SetPosition(p);
}

void DemoPanel::Describe(TypeInfo<DemoPanel>& t)
{
    t.Field("button", &DemoPanel::button).Field("group", &DemoPanel::group);
}

void DemoPanel::Start()
{
    if (!button || !group) return;
    Ref<CanvasGroup> g = group;
    button->AddListener([g] {
        if (!g) return;
        // A running fade is cancelled first, so that quick presses do not leave two tweens working
        // on the same alpha.
        Tweens::Cancel(&g->gameObject());
        Tweens::Alpha(*g, 0.15f, 0.4f).SetEase(Ease::InOutSine).SetLoops(1, LoopType::PingPong).SetIgnoreTimeScale();
    });
}

void RegisterDemoTypes()
{
    MF_REGISTER(DemoWorld);
    MF_REGISTER(DemoFlyer);
    MF_REGISTER(DemoPanel);
}
