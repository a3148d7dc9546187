#pragma once
// Cheaper copies of a mesh for drawing it far away, and the triangle order a GPU draws fastest.
// The simplification keeps the mesh's outline and colours; the stand-in keeps only its rough shape.
// Flat-shaded meshes (each corner repeated per triangle) come back flat-shaded.

#include "engine/render/MeshData.h"

#include <memory>
#include <vector>

namespace MeshLod {

// About `ratio` of the triangles, the surface moved by no more than `error` of the mesh's size.
MeshData Simplify(const MeshData& mesh, float ratio, float error);
// The faces turned to the ground gone: what a viewer standing at a distance never sees of a tree or
// a stone (the floors of its crown and its foot).
MeshData WithoutUndersides(const MeshData& mesh);
// A stand-in of a couple of dozen triangles with the mesh's upright profile, `sides` flat sides
// round: a thin stem where it has one, the crown out to its widest and in to its top, each part in
// the colour of what it stands for. For drawing at a distance where the mesh is a few dozen pixels tall.
MeshData StandIn(const MeshData& mesh, int sides);
// Reorders the triangles for the GPU's vertex cache and the vertices for fetching in that order.
// The surface drawn is the same.
void OptimiseForGpu(MeshData& mesh);

// The two levels a forest kind draws at a distance: [0] the simplified mesh (undersides gone), [1]
// the stand-in; each is null where it would not have clearly fewer triangles than the level
// before. Made once per mesh and shared.
std::vector<std::shared_ptr<const MeshData>> Levels(const std::shared_ptr<const MeshData>& mesh);

}  // namespace MeshLod
