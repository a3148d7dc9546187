#pragma once
// The trees, rocks and bushes of one piece of the world, drawn instanced: one batch per kind, each
// with its mesh and the places of its copies in the piece's space. Goes with its object, so streamed
// pieces come and go with their forests.
//
//   {"type": "ForestBatch", "fields": {"kinds": [
//       {"mesh": {"kind": "conifer", "height": 9}, "instances": [[12.5, 0.4, -3, 40, 1.1], [20, 0.9, 4, 175, 0.8]]},
//       {"mesh": {"kind": "rock", "seed": 4}, "castShadows": false, "instances": [[3, 0, 7, 0, 1.5]]}]}}
//
// An instance is [x, y, z], [x, y, z, yaw], [x, y, z, yaw, scale] or [x, y, z, yaw, scale, tilt]: yaw
// in degrees clockwise seen from above, scale 1 when left out, tilt in degrees about the copy's own
// x axis (its nose down), turned before the yaw, 0 when left out.
//
// Farther away each kind is drawn with simpler meshes made from its own: from lodDistances[0] (the
// camera to a cell's nearest point) a simplified one, from lodDistances[1] a stand-in of a few
// triangles. A kind with "lods": false is always drawn whole; a mesh too small to simplify is too.
// "tintVariation" (0 to 0.5) shades each copy a little apart from the others, the same copy the same
// way every time.

#include "engine/core/Behaviour.h"
#include "engine/render/MeshAsset.h"

#include <vector>

struct ForestInstance {
    Vec3 position{0};
    float yaw = 0;
    float scale = 1;
    float tilt = 0;
};

// One kind of plant or stone in a piece.
struct ForestKind {
    MeshAsset mesh;
    Material material;
    bool castShadows = true;
    bool lods = true;  // drawn simpler farther away
    float tintVariation =
        0;  // 0..0.5: each copy lighter or darker, warmer or cooler by up to this, dealt from its place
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
    float chunkSize = 32;                      // instances are culled in square cells this wide
    std::vector<float> lodDistances{40, 110};  // metres: from here on simplified, then a stand-in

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
        std::vector<MeshId> lods;
        MaterialId material;
    };
    std::vector<Drawn> drawn;
    bool built = false;
    Mat4 appliedWorld{1};
    bool appliedVisible = true;
    int appliedLayer = 0;
};
