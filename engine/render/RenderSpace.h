#pragma once
// Our object model is left-handed (+X right, +Y up, +Z forward, as Transform::LookAt and Heading
// read it); the render server is right-handed and its cameras look along -Z. Everything the drawing
// components hand to the renderer goes through here: the world is mirrored in Z on the way in, so a
// camera sees its transform's Right() on the right of the screen and a map camera looking down shows
// +Z at the top with +X to the right. Meshes are mirrored the same way, so a shape described in an
// object's local space is drawn as described, with its winding kept counter-clockwise.

#include "engine/render/MeshData.h"

class RenderSpace {
public:
    static Vec3 Point(Vec3 p) { return {p.x, p.y, -p.z}; }         // object-model position or direction to renderer
    static Vec3 FromRenderer(Vec3 p) { return {p.x, p.y, -p.z}; }  // and back
    static Mat4 Matrix(const Mat4& m);                             // a local-to-world matrix
    static Quat CameraRotation(const Quat& rotation);  // a +Z-looking rotation to the renderer's -Z-looking one
    static MeshData Mesh(const MeshData& local);       // a mesh in object-local space to renderer space
    static MeshData Mesh(MeshData&& local);            // the same, turned in place
};
