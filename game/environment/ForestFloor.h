#pragma once
// The small things on the forest floor round the player: grass tufts, ferns, fallen needles, twigs
// and stones, out to the graphics preset's cover distance and shrinking away towards it. Denser
// where the trees stand thick, never on a road. Each kind is one instanced batch; the places are
// dealt again only when the view has moved a couple of metres (each spot of ground always gets the
// same things), or when a piece of ground has come or gone. The dealing is done on the loading
// worker, one deal at a time, with each batch's culling cells made there too, so that a frame never
// waits for it and handing a kind to its batch is a move. Round what stands on the floor (the mushrooms) nothing tall
// grows, and a cushion of moss lies under it, so that it shows against the ground from walking distance.

#include "engine/core/Behaviour.h"
#include "engine/render/RenderMath.h"

#include <array>
#include <functional>
#include <future>
#include <vector>

class TerrainData;

class ForestFloor : public Behaviour {
public:
    enum Kind { Grass, Fern, Needles, Twig, Stone, Moss, KindCount };

    // The ground at a point: false where there is none; else its height and cover (forest, road).
    using Ground = std::function<bool(Vec2 xz, float& height, Vec2& cover)>;
    using Places = std::array<std::vector<Mat4>, KindCount>;  // object-space matrices, per kind

    // Deals the floor's things within `radius` of `centre` (x, z) on `ground`, kept clear round the
    // points (x, z) in `standing`, with a moss cushion under each.
    static void Scatter(Vec2 centre, float radius, const Ground& ground, Places& out,
                        const std::vector<Vec2>& standing = {});

    static constexpr float kCell = 0.65f;  // one thing at most in each square cell of this size
    static constexpr float kMove = 2;      // metres the view moves before the places are dealt again
    static constexpr float kClear = 0.6f;  // metres between what stands and the nearest edge of a tall thing
    static float Reach(Kind kind);         // metres from a thing's middle to its edge, at size 1; 0: lies flat

    // What the floor grows round, while it is active; its position is read at each deal.
    static void AddStanding(GameObject& standing);
    static void RemoveStanding(GameObject& standing);
    static std::vector<Vec2> StandingNear(Vec2 centre, float distance);  // where (x, z), of what is active

    int InstanceCount() const;  // drawn now, all kinds
    bool Dealing() const
    {
        return dealing.valid() || applying < KindCount || dealAgain;
    }  // a deal under way, or asked for
    BatchId BatchOf(Kind kind) const { return batches[kind]; }

    static void Describe(TypeInfo<ForestFloor>& t);

protected:
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Build();
    void Release();
    void FindGround();

    std::array<BatchId, KindCount> batches{};
    std::array<MeshId, KindCount> meshes{};
    std::array<MaterialId, KindCount> materials{};
    std::array<Aabb, KindCount> bounds{};  // of the meshes, in renderer space
    std::array<int, KindCount> counts{};
    struct Prepared {  // a kind's copies in their batch's cell order, and the cells' runs
        std::vector<Mat4> copies;
        std::vector<BatchCellRun> runs;
    };
    using Deal = std::array<Prepared, KindCount>;
    void ApplyNext();
    static constexpr float kBatchCell = 8;  // metres: the batches' culling cells

    std::vector<std::shared_ptr<TerrainData>> grounds;  // the fine ground under and round the view
    std::uint64_t groundsSeen = ~0ull;                  // the terrain renderers' changes they were found at
    std::uint64_t standingSeen = ~0ull;                 // the changes of what stands, at the last deal
    std::future<Deal> dealing;                          // the deal under way on the worker
    Deal dealt;                                         // a deal done, its kinds handed over a frame each
    int applying = KindCount;                           // the next kind of it to hand over
    bool dealAgain = false;                             // asked for while one was under way
    Vec3 dealtAt{1e9f};
    float dealtRadius = -1;
};
