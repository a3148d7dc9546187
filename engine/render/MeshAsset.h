#pragma once
// A procedural mesh named by data: its kind and parameters, built once when the data is read and
// shared by every copy of the object and every field with the same description.
//
//   {"kind": "box", "size": [1, 2, 1], "colour": [0.8, 0.2, 0.1]}
//   {"kind": "sphere" | "cylinder" | "cone" | "capsule", "radius": 0.5, "height": 1, "segments": 12}
//   {"kind": "lathe", "profile": [[0, 0], [0.1, 0], [0.1, 0.3], [0, 0.35]], "segments": 12, "smooth": true}
//   {"kind": "conifer" | "broadleaf", "height": 8, "radius": 2.2, "tiers": 3, "seed": 1, "trunk": [...], "foliage":
//   [...]}
//   {"kind": "rock", "radius": 1, "seed": 3}
//   {"kind": "group", "parts": [{"kind": ..., "position": [0, 0.2, 0], "rotation": [0, 45, 0], "scale": [1, 1, 1]}]}
//   "Porcini"  or, as a group's part,  {"file": "Porcini", "position": ...}
//       a mesh kept in a file of its own, meshes/Porcini.json in the asset folders, holding one of
//       the descriptions above (and a "comment"), so that several objects can show the same mesh
//
// Shapes are in the object's local space (+Z forward). Unknown kinds and keys, values of the wrong
// sort and unusable sizes are refused with the place and the reason.

#include "engine/core/Registry.h"
#include "engine/render/MeshData.h"
#include "engine/render/RenderTypes.h"

#include <memory>
#include <string>

struct MeshAsset {
    std::string kind;                      // empty: no mesh
    std::shared_ptr<const MeshData> data;  // object-local triangles

    explicit operator bool() const { return data != nullptr; }
    static bool FromJson(MeshAsset& out, const Json& j, std::string& error);  // false with the reason
};

template <>
struct FieldCodec<MeshAsset> {
    static bool Load(MeshAsset& v, const Json& j, LoadContext*, std::string& err)
    {
        return MeshAsset::FromJson(v, j, err);
    }
};

// A surface in data: {"colour": [1, 1, 1, 1], "lit": true, "vertexColour": true, "alphaBlend": false,
// "doubleSided": false, "receiveShadows": true}; every key optional.
template <>
struct FieldCodec<Material> {
    static bool Load(Material& v, const Json& j, LoadContext*, std::string& err);
};

inline bool SameMaterial(const Material& a, const Material& b)
{
    return a.colour.r == b.colour.r && a.colour.g == b.colour.g && a.colour.b == b.colour.b &&
           a.colour.a == b.colour.a && a.texture == b.texture && a.lit == b.lit && a.vertexColour == b.vertexColour &&
           a.alphaBlend == b.alphaBlend && a.doubleSided == b.doubleSided && a.receiveShadows == b.receiveShadows;
}
