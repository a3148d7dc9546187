#pragma once
// Falling streaks (rain) in a box around its object. Each drop falls at its own speed and drifts
// with the wind; one that leaves through the bottom starts again at the top at a fresh place, and
// one the moving object left behind at a side comes back in on the far side, so the box keeps its
// drops about the object without carrying them along. Drawn as thin quads turned to the camera,
// fading from the lower end up, in one alpha-blended draw. The same seed gives the same drops.
// Where a drop is follows from the time alone (StreakField), so the GPU lays the streaks out and a
// frame costs the CPU one small push, however many drops there are.
//
//   {"type": "ParticleSystem", "fields": {"maxParticles": 3000, "boxSize": [30, 16, 30], "boxOffset": [0, 5, 0]}}

#include "engine/core/Behaviour.h"
#include "engine/render/MeshData.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Streaks.h"

#include <cstdint>

class ParticleSystem : public Behaviour {
public:
    int maxParticles = 3000;
    Vec3 boxSize{30, 16, 30};    // metres across, in world axes
    Vec3 boxOffset{0, 5, 0};     // the box's centre from the object's position
    float speed = 9;             // metres a second downwards
    float speedSpread = 0.2f;    // each drop's speed lies within this share of speed either way
    Vec3 wind{0.8f, 0, 0.3f};    // sideways drift, metres a second
    float streakLength = 0.45f;  // metres, along the way the drop falls
    float streakWidth = 0.012f;  // metres
    Color colour{0.78f, 0.82f, 0.9f, 0.45f};
    std::uint32_t seed = 1;

    static void Describe(TypeInfo<ParticleSystem>& t);

    void Step(float dt);     // lets the drops fall for dt; the per-frame step runs it with the frame time
    int Count() const;       // drops: maxParticles held to 0..100,000
    Vec3 Drop(int i) const;  // the lower end of drop i, in the world
    Vec3 BoxCentre() const;  // in the world, where the object is now
    MeshData Mesh() const;   // the streaks as drawn for the main camera now, in renderer space from the box's centre
    StreaksId Id() const { return id; }  // in Graphics::renderer(); none before the first push

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void LateUpdate() override;  // after everything that moves the object this frame

private:
    friend class Graphics;
    void Sync();
    void Release();
    StreakField Field() const;  // what the renderer draws, in its space

    double time = 0;  // seconds fallen, scaled
    StreaksId id;
};
