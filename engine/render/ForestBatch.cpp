/*
 * Draws many copies of a few meshes through renderer batches, one batch per kind. The codecs load
 * the kinds and their instances from JSON; Sync then compares the present state with what it last
 * applied and rebuilds batches, resends places or switches visibility as needed. Entries in drawn
 * match kinds by index, and edits to kinds or distances are picked up only after Rebuild clears
 * the built flag. Meshes and materials taken from Graphics are held until Release hands them back.
 */
#include "engine/render/ForestBatch.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/render/Graphics.h"
#include "engine/render/MeshLod.h"
#include "engine/render/RenderSpace.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>

bool FieldCodec<ForestInstance>::Load(ForestInstance& v, const Json& j, LoadContext*, std::string& err)
{
    if (!j.is_array() || j.size() < 3 || j.size() > 6)
        return codec::Fail(err,
                           "expected [x, y, z], [x, y, z, yaw], [x, y, z, yaw, scale] or [x, y, z, yaw, scale, tilt]");
    // Slots the array leaves out keep these defaults: [4, 0, 9, 90] gives yaw 90, scale 1 and tilt
    // 0.
    float f[6] = {0, 0, 0, 0, 1, 0};
    for (std::size_t i = 0; i < j.size(); ++i)
        if (!codec::Float(j[i], f[i], err)) return codec::Fail(err, "[" + std::to_string(i) + "]: " + err);
    // Written as a negated comparison so that NaN is refused along with zero and negative scales.
    if (!(f[4] > 0)) return codec::Fail(err, "scale must be positive");
    v = {{f[0], f[1], f[2]}, f[3], f[4], f[5]};
    return true;
}

bool FieldCodec<ForestKind>::Load(ForestKind& v, const Json& j, LoadContext* ctx, std::string& err)
{
    DataReader r(j, err);
    if (!r.IsObject("{\"mesh\": ..., \"instances\": [...]}") ||
        !r.Only({"mesh", "material", "castShadows", "lods", "tintVariation", "instances"}))
        return false;
    if (!r.Has("mesh")) return r.Fail("a forest kind needs a \"mesh\"");
    // Filled apart from v, so a kind that fails halfway leaves the caller's value untouched.
    ForestKind out;
    if (!r.Read("mesh", out.mesh, ctx) || !r.Read("material", out.material, ctx) ||
        !r.Read("castShadows", out.castShadows) || !r.Read("lods", out.lods) ||
        !r.Read("tintVariation", out.tintVariation) || !r.Read("instances", out.instances))
        return false;
    if (!(out.tintVariation >= 0 && out.tintVariation <= 0.5f)) return r.Fail("\"tintVariation\" must be 0 to 0.5");
    v = std::move(out);
    return true;
}

namespace {

// A copy's shade, from its place alone: lighter or darker, and warmer (more red, less blue) or cooler.
Vec3 TintOf(const ForestInstance& f, float spread)
{
    // Uses the low 24 bits: 0 gives -1, 0x800000 gives 0, and 0xffffff falls just short of 1.
    auto unit = [](std::uint32_t h) { return float(h & 0xffffff) / float(0x800000) - 1; };  // -1..1
    // Places are rounded to hundredths, so x = 1.5 hashes as 150; negative values wrap to large
    // unsigned ones. The position is the local one, so moving the whole forest keeps each copy's
    // shade.
    const auto x = static_cast<std::uint32_t>(std::lround(f.position.x * 100)),
               z = static_cast<std::uint32_t>(std::lround(f.position.z * 100));
    const float light = unit(HashGrid(x, z)) * spread;
    const float warm = unit(HashU32(x * 83492791U ^ z * 2654435761U)) * spread * 0.6f;
    // At the largest spread, 0.5, light stays within 0.5 and warm within 0.3, so red and blue
    // shift by at most 0.8.
    return {light + warm, light + 0.3f * warm, light - warm};
}

}  // namespace

void ForestBatch::Describe(TypeInfo<ForestBatch>& t)
{
    t.Field("kinds", &ForestBatch::kinds)
        .Field("chunkSize", &ForestBatch::chunkSize)
        .Field("lodDistances", &ForestBatch::lodDistances)
        .Op("Rebuild", &ForestBatch::Rebuild);
}

int ForestBatch::InstanceCount() const
{
    int n = 0;
    for (const ForestKind& k : kinds) n += int(k.instances.size());
    return n;
}

int ForestBatch::BatchCount() const
{
    int n = 0;
    for (const Drawn& d : drawn) n += d.batch ? 1 : 0;
    return n;
}

BatchId ForestBatch::BatchOf(int kind) const
{
    return kind >= 0 && kind < int(drawn.size()) ? drawn[size_t(kind)].batch : BatchId{};
}

// Only sets the flag: the old batches stay until the next Sync, and several calls before it cost
// one rebuild.
void ForestBatch::Rebuild() { built = false; }

void ForestBatch::Sync()
{
    Renderer& r = Graphics::renderer();
    const Mat4 piece = transform().LocalToWorld();
    const bool visible = IsActiveAndEnabled();
    const int layer = gameObject().layer;
    // The layer is part of the options a batch is created with, so changing it means making the
    // batches again.
    if (!built || layer != appliedLayer) {
        Release();
        built = true;
        for (const ForestKind& k : kinds) {
            Drawn d;
            if (k.mesh && !k.instances.empty()) d.mesh = Graphics::AcquireMesh(k.mesh.data);
            if (d.mesh) {
                d.material = Graphics::AcquireMaterial(k.material);
                BatchOptions options;
                options.layer = layer;
                options.castShadows = k.castShadows;
                options.chunkSize = chunkSize;
                if (k.lods) {
                    const auto levels = MeshLod::Levels(k.mesh.data);
                    float nearer = 0;
                    for (std::size_t i = 0; i < levels.size() && i < lodDistances.size(); ++i) {
                        // With distances 40, 90, 70 the first two are used and the third ends the
                        // loop. A first distance of 0 or less ends it at once.
                        if (!(lodDistances[i] > nearer)) break;  // distances out of order: the rest are not used
                        nearer = lodDistances[i];
                        if (!levels[i]) continue;  // not worth it: the level nearer goes on to the next
                        const MeshId lod = Graphics::AcquireMesh(levels[i]);
                        if (!lod) break;
                        // Kept in two places: d.lods so that Release can give the mesh back,
                        // options.lods for the renderer.
                        d.lods.push_back(lod);
                        options.lods.push_back({lod, lodDistances[i]});
                    }
                }
                // Created with no instances; the places follow further down. If no batch results,
                // d still holds the mesh and material for Release.
                d.batch = r.CreateBatch(d.mesh, d.material, {}, options);
            }
            // Added even without a mesh or batch, so that drawn[i] goes on standing for kinds[i].
            drawn.push_back(d);
        }
        // A placement matrix has 1 in its last corner, so it cannot equal this zero matrix and the
        // places are sent.
        appliedWorld = Mat4(0);  // places are pushed below
        // Makes a component that is off hide its new batches at the end of this same call.
        appliedVisible = true;
        appliedLayer = layer;
    }
    if (piece != appliedWorld) {
        std::vector<Mat4> places;
        // Both bounds are needed: kinds may have grown or shrunk since the last rebuild.
        for (std::size_t i = 0; i < kinds.size() && i < drawn.size(); ++i) {
            if (!drawn[i].batch) continue;
            places.clear();
            places.reserve(kinds[i].instances.size());
            for (const ForestInstance& f : kinds[i].instances) {
                // Scale applies first, then rotation, then the move: at scale 2, unrotated and
                // placed at x = 10, a mesh point at x = 1 lands at x = 12.
                const Mat4 local = glm::translate(Mat4(1), f.position) * glm::mat4_cast(QuatEuler(f.tilt, f.yaw, 0)) *
                                   glm::scale(Mat4(1), Vec3(f.scale));
                const Mat4 placed = RenderSpace::Matrix(piece * local);
                places.push_back(kinds[i].tintVariation > 0 ? WithTint(placed, TintOf(f, kinds[i].tintVariation))
                                                            : placed);
            }
            r.SetBatchInstances(drawn[i].batch, places);
        }
        appliedWorld = piece;
    }
    if (visible != appliedVisible) {
        for (const Drawn& d : drawn)
            if (d.batch) r.SetBatchVisible(d.batch, visible);
        appliedVisible = visible;
    }
}

void ForestBatch::Release()
{
    if (Graphics::Installed())
        for (const Drawn& d : drawn) {
            // The batch goes before the meshes and material it draws with.
            if (d.batch) Graphics::renderer().DestroyBatch(d.batch);
            if (d.mesh) Graphics::ReleaseMesh(d.mesh);
            for (MeshId lod : d.lods) Graphics::ReleaseMesh(lod);
            if (d.material) Graphics::ReleaseMaterial(d.material);
        }
    drawn.clear();
}

void ForestBatch::OnEnable() { Graphics::Add(this); }

void ForestBatch::OnDisable()
{
    Graphics::Remove(this);
    if (Graphics::Installed())
        for (const Drawn& d : drawn)
            if (d.batch) Graphics::renderer().SetBatchVisible(d.batch, false);
    // Recorded so that the first Sync after enabling sees a difference and shows the batches
    // again, without a rebuild.
    appliedVisible = false;
}

void ForestBatch::OnDestroy()
{
    Release();
    // Otherwise a later Sync would take the emptied list for a finished build and draw nothing.
    built = false;
}
