/*
 * Builds camera matrices, converts between output pixels and the world, and tests boxes and points
 * against a view volume. WorldToScreen and CameraFrustum both go through ViewMatrix and
 * ProjectionMatrix with the aspect of the rectangle they are given, so what is projected and what
 * is culled agree. ScreenToWorld undoes the projection by hand from the same camera fields, so a
 * change to one needs the matching change in the other. SortIntoCells measures every copy with
 * TransformBounds, and nothing here keeps state between calls.
 */
#include "engine/render/RenderMath.h"

#include <algorithm>
#include <cmath>
#include <numeric>

Mat4 RenderMath::ViewMatrix(const Camera& camera)
{
    // The rotation is normalised first, since a quaternion off unit length would bring scale or
    // skew into the view.
    const Mat4 world = glm::translate(Mat4(1), camera.position) * glm::mat4_cast(glm::normalize(camera.rotation));
    return glm::inverse(world);
}

Mat4 RenderMath::ProjectionMatrix(const Camera& camera, float aspect)
{
    aspect = aspect > 0 ? aspect : 1;
    if (camera.projection == Projection::Orthographic) {
        const float h = camera.orthographicSize, w = h * aspect;
        return glm::ortho(-w, w, -h, h, camera.nearClip, camera.farClip);
    }
    return glm::perspective(glm::radians(camera.fieldOfView), aspect, camera.nearClip, camera.farClip);
}

Rect RenderMath::PixelRect(const Camera& camera, int outputWidth, int outputHeight)
{
    // Rounded to whole pixels the same way the GL viewport is set, so projections match the picture.
    const float W = static_cast<float>(outputWidth), H = static_cast<float>(outputHeight);
    const float x0 = std::clamp(std::round(camera.viewport.x * W), 0.0f, W);
    const float y0 = std::clamp(std::round(camera.viewport.y * H), 0.0f, H);
    // The far edge is rounded by itself, not the width, so neighbouring viewports meet without a
    // gap: halves of a 101 pixel output become 0 to 51 and 51 to 101. Clamping from x0 keeps the
    // width from going negative.
    const float x1 = std::clamp(std::round((camera.viewport.x + camera.viewport.w) * W), x0, W);
    const float y1 = std::clamp(std::round((camera.viewport.y + camera.viewport.h) * H), y0, H);
    return {x0, y0, x1 - x0, y1 - y0};
}

Vec3 RenderMath::WorldToScreen(const Camera& camera, Rect pixelRect, Vec3 world)
{
    const float aspect = pixelRect.h > 0 ? pixelRect.w / pixelRect.h : 1;
    const Vec4 view = ViewMatrix(camera) * Vec4(world, 1);
    const Vec4 clip = ProjectionMatrix(camera, aspect) * view;
    float w = clip.w;
    if (std::fabs(w) < 1e-7f) w = w < 0 ? -1e-7f : 1e-7f;  // on the camera's plane: far off to one side, not NaN
    const float nx = clip.x / w, ny = clip.y / w;
    // The camera looks along -Z, so the sign is turned to make depth positive in front. Behind a
    // perspective camera w is negative and x and y come out mirrored; only the negative depth
    // tells such a point apart.
    return {pixelRect.x + (nx * 0.5f + 0.5f) * pixelRect.w, pixelRect.y + (ny * 0.5f + 0.5f) * pixelRect.h, -view.z};
}

Vec3 RenderMath::ScreenToWorld(const Camera& camera, Rect pixelRect, Vec3 screen)
{
    const float aspect = pixelRect.h > 0 ? pixelRect.w / pixelRect.h : 1;
    const float nx = pixelRect.w > 0 ? (screen.x - pixelRect.x) / pixelRect.w * 2 - 1 : 0;
    const float ny = pixelRect.h > 0 ? (screen.y - pixelRect.y) / pixelRect.h * 2 - 1 : 0;
    Vec3 local;
    if (camera.projection == Projection::Orthographic) {
        local = {nx * camera.orthographicSize * aspect, ny * camera.orthographicSize, -screen.z};
    } else {
        // Half the view's height at depth 1. With 60 degrees it is about 0.577, so at depth 10 the
        // top edge lies 5.77 above the axis.
        const float t = std::tan(glm::radians(camera.fieldOfView) * 0.5f);
        local = {nx * screen.z * t * aspect, ny * screen.z * t, -screen.z};
    }
    return camera.position + glm::normalize(camera.rotation) * local;
}

Frustum RenderMath::CameraFrustum(const Camera& camera, Rect pixelRect)
{
    const float aspect = pixelRect.h > 0 ? pixelRect.w / pixelRect.h : 1;
    return Frustum::FromMatrix(ProjectionMatrix(camera, aspect) * ViewMatrix(camera));
}

Aabb RenderMath::TransformBounds(const Aabb& box, const Mat4& transform)
{
    Aabb out;
    if (box.Empty()) return out;
    // Centre and extents: the transformed half-size is the absolute matrix times the half-size.
    const Vec3 centre = Vec3(transform * Vec4(box.Centre(), 1));
    const Vec3 half = box.Size() * 0.5f;
    Vec3 extent(0);
    // A box 2 on each side turned 45 degrees about Y gets a half-size of about 1.41 along x and z,
    // and still 1 along y.
    for (int col = 0; col < 3; ++col) extent += glm::abs(Vec3(transform[col])) * half[col];
    out.min = centre - extent;
    out.max = centre + extent;
    return out;
}

std::vector<BatchCellRun> RenderMath::SortIntoCells(std::vector<Mat4>& instances, const Aabb& meshBounds,
                                                    float chunkSize)
{
    std::vector<std::pair<long, long>> cells(instances.size());
    for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = BatchCell(instances[i], chunkSize);
    if (!std::is_sorted(cells.begin(), cells.end())) {
        std::vector<std::size_t> order(instances.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return cells[a] < cells[b]; });
        std::vector<Mat4> sorted;
        std::vector<std::pair<long, long>> sortedCells;
        sorted.reserve(order.size());
        sortedCells.reserve(order.size());
        for (std::size_t i : order) {
            sorted.push_back(instances[i]);
            sortedCells.push_back(cells[i]);
        }
        instances = std::move(sorted);
        // Reordered together with the copies, because the loop below reads both by the same index.
        cells = std::move(sortedCells);
    }
    std::vector<BatchCellRun> runs;
    for (std::size_t i = 0; i < instances.size(); ++i) {
        // A run starts wherever the cell changes, with a count of 0 since the copy is counted just
        // below. Cells A, A, B give runs (first 0, count 2) and (first 2, count 1).
        if (i == 0 || cells[i] != cells[i - 1]) runs.push_back({static_cast<int>(i), 0, {}});
        const Aabb box = TransformBounds(meshBounds, instances[i]);
        runs.back().count++;
        runs.back().bounds.Add(box);
        runs.back().reach = std::max(runs.back().reach, 0.5f * glm::length(box.Size()));
    }
    return runs;
}

Frustum Frustum::FromMatrix(const Mat4& m)
{
    Frustum f;
    // The matrix is indexed column first, so a row is gathered across the four columns.
    const Vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const Vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const Vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const Vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
    // A point is inside the left edge when -w <= x in clip space, which is the same as (row3 +
    // row0) dotted with the point being at least 0; the other planes follow likewise.
    f.planes[0] = row3 + row0;  // left
    f.planes[1] = row3 - row0;  // right
    f.planes[2] = row3 + row1;  // bottom
    f.planes[3] = row3 - row1;  // top
    f.planes[4] = row3 + row2;  // near
    f.planes[5] = row3 - row2;  // far
    for (Vec4& p : f.planes) {
        const float len = glm::length(Vec3(p));
        // Divides the distance along with the normal, so the plane stays where it was and the dot
        // product becomes a true distance.
        if (len > 0) p /= len;
    }
    return f;
}

bool Frustum::Intersects(const Aabb& box) const
{
    if (box.Empty()) return false;
    for (const Vec4& p : planes) {
        const Vec3 n(p);
        // The corner farthest along the inward normal: if even that one is behind the plane, the
        // whole box is. With normal (1, 0, 0) and distance 5, a box whose max.x is -6 gives -1 and
        // is dropped.
        const Vec3 farthest(n.x >= 0 ? box.max.x : box.min.x, n.y >= 0 ? box.max.y : box.min.y,
                            n.z >= 0 ? box.max.z : box.min.z);
        if (glm::dot(n, farthest) + p.w < 0) return false;
    }
    return true;
}

bool Frustum::Contains(Vec3 point) const
{
    for (const Vec4& p : planes)
        if (glm::dot(Vec3(p), point) + p.w < 0) return false;
    return true;
}
