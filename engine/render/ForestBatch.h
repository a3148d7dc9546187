#pragma once
// The trees, rocks and bushes of one piece of the world, drawn instanced: one batch per kind, each
// with its mesh and the places of its copies in the piece's space. Goes with its object, so streamed
// pieces come and go with their forests.
//
//   {"type": "ForestBatch", "fields": {"kinds": [
//       {"mesh": {"kind": "conifer", "height": 9}, "instances": [[12.5, 0.4, -3, 40, 1.1], [20, 0.9, 4, 175, 0.8]]},
//       {"mesh": {"kind": "rock", "seed": 4}, "castShadows": false, "instances": [[3, 0, 7, 0, 1.5]]}]}}
//
// An instance is [x, y, z], [x, y, z, yaw] or [x, y, z, yaw, scale]: yaw in degrees clockwise seen
// from above, scale 1 when left out.

#include "engine/core/Behaviour.h"
#include "engine/render/MeshAsset.h"

#include <vector>

struct ForestInstance {
    Vec3 position{0};
    float yaw = 0;
    float scale = 1;
};

// One kind of plant or stone in a piece.
struct ForestKind {
    MeshAsset mesh;
    Material material;
    bool castShadows = true;
    std::vector<ForestInstance> instances;
};

template <>
struct FieldCodec<ForestInstance> {
    static bool Load(ForestInstance& v, const Json& j, LoadContext*, std::string& err);
};
template <>
struct FieldCodec<ForestKind> {
    static bool Load(ForestKind& v, const Json& j, LoadContext*, std::string& err);
};

class ForestBatch : public Behaviour {
public:
    std::vector<ForestKind> kinds;
    float chunkSize = 32;  // instances are culled in square cells this wide

    static void Describe(TypeInfo<ForestBatch>& t);
    void Rebuild();                   // after changing kinds from code; "Rebuild" in data and messages
    int InstanceCount() const;        // over every kind
    int BatchCount() const;           // batches in the renderer now
    BatchId BatchOf(int kind) const;  // none before the first push or when that kind did not draw

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class Graphics;
    void Sync();
    void Release();

    struct Drawn {
        BatchId batch;
        MeshId mesh;
        MaterialId material;
    };
    std::vector<Drawn> drawn;
    bool built = false;
    Mat4 appliedWorld{1};
    bool appliedVisible = true;
    int appliedLayer = 0;
};
