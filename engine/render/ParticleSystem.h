#pragma once
// Falling streaks (rain) in a box around its object. Each drop falls at its own speed and drifts
// with the wind; one that leaves through the bottom starts again at the top at a fresh place, and
// one the moving object left behind at a side comes back in on the far side, so the box keeps its
// drops about the object without carrying them along. Drawn as thin quads turned to the main camera,
// fading from the lower end up, in one alpha-blended draw. The same seed gives the same drops.
//
//   {"type": "ParticleSystem", "fields": {"maxParticles": 3000, "boxSize": [30, 16, 30], "boxOffset": [0, 5, 0]}}

#include "engine/core/Behaviour.h"
#include "engine/render/DrawnEntry.h"
#include "engine/render/MeshData.h"
#include "engine/render/RenderTypes.h"

#include <cstdint>
#include <vector>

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

    void Step(float dt);       // moves every drop; the per-frame step runs it with the frame time
    void BuildMesh(Vec3 eye);  // the streaks as seen from eye, in the box's space
    int Count() const { return int(drops.size()); }
    Vec3 Drop(int i) const;  // the lower end of drop i, in the world
    Vec3 BoxCentre() const;  // in the world, where the object is now
    const MeshData& Mesh() const { return mesh; }
    MeshRendererId Id() const { return entry.Id(); }  // in Graphics::renderer(); none before the first push

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void LateUpdate() override;  // after everything that moves the object this frame

private:
    friend class Graphics;
    void Sync();
    void Release();
    void Fill();  // every drop anew, spread through the box
    float Uniform();

    std::vector<Vec3> drops;    // lower ends, in the world
    std::vector<float> speeds;  // metres a second along velocity
    std::uint64_t rng = 0;
    bool filled = false;
    MeshData mesh;  // in renderer space, relative to the box's centre
    MeshId meshId;
    DrawnEntry entry;
};
