#pragma once
// Camera maths both renderers share, so the null renderer projects and culls exactly as the GL one draws.
//
// Screen positions are in pixels of the whole output with (0, 0) at the bottom-left corner and y up;
// a camera whose viewport covers only part of the output still answers in output pixels. The z of a
// screen position is the depth along the camera's forward axis: positive in front, negative behind.

#include "engine/render/MeshData.h"
#include "engine/render/RenderTypes.h"

// The six planes of a view volume, each as (normal, distance) with the normal pointing inwards.
struct Frustum {
    Vec4 planes[6];

    static Frustum FromMatrix(const Mat4& viewProjection);
    bool Intersects(const Aabb& box) const;  // conservative: true when the box may touch the volume
    bool Contains(Vec3 point) const;
};

class RenderMath {
public:
    static Mat4 ViewMatrix(const Camera& camera);                                    // world to camera space
    static Mat4 ProjectionMatrix(const Camera& camera, float aspect);                // camera space to GL clip space
    static Rect PixelRect(const Camera& camera, int outputWidth, int outputHeight);  // viewport in output pixels
    static Vec3 WorldToScreen(const Camera& camera, Rect pixelRect, Vec3 world);
    static Vec3 ScreenToWorld(const Camera& camera, Rect pixelRect, Vec3 screen);  // inverse; z is the depth
    static Frustum CameraFrustum(const Camera& camera, Rect pixelRect);
    static Aabb TransformBounds(const Aabb& box, const Mat4& transform);
    // Puts a batch's copies in the order of its culling cells (BatchCell; stable, and copies already
    // in it are left as they are) and lists each cell's run and bounds for a mesh of `meshBounds`.
    // It touches nothing shared, so a worker can prepare copies for Renderer::SetBatchCells with it.
    static std::vector<BatchCellRun> SortIntoCells(std::vector<Mat4>& instances, const Aabb& meshBounds,
                                                   float chunkSize);
    static Vec3 Forward(const Camera& camera) { return camera.rotation * Vec3(0, 0, -1); }
};
