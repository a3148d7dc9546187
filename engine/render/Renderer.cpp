/*
 * Keeps the scene in tables of entries keyed by id and turns it, once per frame, into a FramePlan
 * that Draw carries out. RenderFrame has BuildPlan refresh the culling cells, gather each camera's
 * visible items through Collect, plan the shadow map and sort the queued 2D quads into runs. One
 * counter, nextId, numbers all kinds of object and only goes up here, so an entry that still names
 * a destroyed mesh or material finds nothing and is skipped. Calls that refuse their input log the
 * reason and leave the stored state unchanged.
 */
#include "engine/render/Renderer.h"

#include "engine/render/GroundTexture.h"

#include "engine/core/Log.h"
#include "engine/render/RenderMath.h"

#include <algorithm>
#include <cmath>

namespace {

std::string Id(std::uint32_t value) { return std::to_string(value); }

// A layer picks one bit of a 32-bit mask through 1u << layer, and a shift by a negative number or
// by 32 and more is undefined, so layers are checked here before they are stored.
bool ValidLayer(int layer) { return layer >= 0 && layer < 32; }

// Gives a at t = 0 and b at t = 1, without clamping t. The result's alpha is 1 whatever the inputs
// hold.
Color Mix(Color a, Color b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

}  // namespace

Sky Sky::ClearDay() { return {}; }

// Fields left out here keep Sky's defaults, which are also the clear day, so a change to those
// defaults reaches this preset's ground colour and sun as well.
Sky Sky::Cloudy()
{
    Sky s;
    s.zenith = {0.30f, 0.50f, 0.78f, 1};
    s.horizon = {0.72f, 0.80f, 0.87f, 1};
    s.cloudColour = {0.95f, 0.95f, 0.96f, 1};
    s.cloudCover = 0.45f;
    return s;
}

Sky Sky::Overcast()
{
    Sky s;
    s.zenith = {0.50f, 0.55f, 0.60f, 1};
    s.horizon = {0.72f, 0.74f, 0.76f, 1};
    s.ground = {0.36f, 0.37f, 0.36f, 1};
    s.sunColour = {0.95f, 0.95f, 0.92f, 1};
    s.sunSize = 0;
    s.sunGlow = 0.15f;
    s.cloudColour = {0.78f, 0.79f, 0.81f, 1};
    s.cloudCover = 0.85f;
    // PlanShadows asks for a sunShadow above 0, so even a faint value like this one still costs a
    // full shadow pass; 0 would drop the pass.
    s.sunShadow = 0.35f;
    return s;
}

Sky Sky::Rain()
{
    Sky s;
    s.zenith = {0.28f, 0.31f, 0.35f, 1};
    s.horizon = {0.47f, 0.50f, 0.53f, 1};
    s.ground = {0.24f, 0.25f, 0.25f, 1};
    s.sunColour = {0.8f, 0.82f, 0.85f, 1};
    s.sunSize = 0;
    s.sunGlow = 0;
    s.cloudColour = {0.40f, 0.42f, 0.45f, 1};
    s.cloudCover = 1;
    s.sunShadow = 0.15f;
    return s;
}

Sky Sky::Evening()
{
    Sky s;
    s.zenith = {0.17f, 0.22f, 0.45f, 1};
    s.horizon = {0.96f, 0.60f, 0.38f, 1};
    s.ground = {0.27f, 0.21f, 0.22f, 1};
    s.sunColour = {1.0f, 0.72f, 0.42f, 1};
    s.sunSize = 3.2f;
    s.sunGlow = 0.7f;
    return s;
}

Renderer::Renderer() = default;

// ---- resources

MeshId Renderer::CreateMesh(const MeshData& data) { return CreateMesh(MeshData(data)); }

// Takes over the caller's data without copying it. The copying overload makes its own copy first
// and ends up here, so both share one validation.
MeshId Renderer::CreateMesh(MeshData&& data)
{
    std::string why;
    if (!data.Validate(&why)) {
        Log::Error("Renderer: cannot create mesh: " + why);
        return {};
    }
    const std::uint32_t id = nextId++;
    // The bounds must be taken before the next line moves the data away.
    const Aabb bounds = data.Bounds();
    // Versions start at 1, which leaves 0 free to mean "not bounded yet" in a mesh renderer's
    // boundsForMesh.
    meshes.Add(id, {std::move(data), bounds, 1});
    return MeshId{id};
}

// Replaces the contents under the same id, so mesh renderers and batches that use the mesh need no
// change. The higher version is what makes them notice: cached bounds and batch cells remember the
// version they were built from.
bool Renderer::UpdateMesh(MeshId id, const MeshData& data)
{
    MeshEntry* entry = meshes.Find(id.value);
    if (!entry) {
        Log::Error("Renderer: UpdateMesh: no mesh " + Id(id.value));
        return false;
    }
    std::string why;
    if (!data.Validate(&why)) {
        Log::Error("Renderer: cannot update mesh " + Id(id.value) + ": " + why);
        return false;
    }
    entry->data = data;
    entry->bounds = data.Bounds();
    ++entry->version;
    // RefreshCells looks through all mesh renderers for outdated bounds only when this flag is
    // set, so a frame without mesh changes skips that walk.
    meshesChanged = true;
    return true;
}

void Renderer::DestroyMesh(MeshId id)
{
    // Released is called only if an entry was really erased, so destroying the same id twice does
    // nothing more. Mesh renderers that use the mesh stay in their table, and Collect passes over
    // them.
    if (meshes.Erase(id.value)) Released(id);
}

const MeshData* Renderer::GetMesh(MeshId id) const
{
    const MeshEntry* m = FindMesh(id);
    return m ? &m->data : nullptr;
}

TextureId Renderer::CreateTexture(int width, int height, std::span<const std::uint8_t> rgba, bool smooth)
{
    // Checked before any arithmetic: a negative size would turn into a huge number when cast to
    // size_t. The largest size allowed, 16384 x 16384, needs 16384 * 16384 * 4 = 1073741824 bytes.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        Log::Error("Renderer: cannot create texture: size " + std::to_string(width) + "x" + std::to_string(height) +
                   " is out of range");
        return {};
    }
    const std::size_t expected = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    if (rgba.size() != expected) {
        Log::Error("Renderer: cannot create texture: " + std::to_string(rgba.size()) + " bytes given, " +
                   std::to_string(expected) + " needed for " + std::to_string(width) + "x" + std::to_string(height) +
                   " RGBA");
        return {};
    }
    const std::uint32_t id = nextId++;
    textures.Add(id, {width, height, std::vector<std::uint8_t>(rgba.begin(), rgba.end()), smooth, 1});
    return TextureId{id};
}

// The new picture may have another size than the old one; width, height and pixels are replaced
// together, and only after the byte count has been found to match.
bool Renderer::UpdateTexture(TextureId id, int width, int height, std::span<const std::uint8_t> rgba)
{
    TextureEntry* entry = textures.Find(id.value);
    if (!entry) {
        Log::Error("Renderer: UpdateTexture: no texture " + Id(id.value));
        return false;
    }
    // Negative sizes count as 0 here, since the cast to size_t would wrap them to huge values. The
    // test below still refuses them.
    const std::size_t expected =
        static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0)) * 4;
    if (width <= 0 || height <= 0 || rgba.size() != expected) {
        Log::Error("Renderer: cannot update texture " + Id(id.value) + ": " + std::to_string(rgba.size()) +
                   " bytes for " + std::to_string(width) + "x" + std::to_string(height) + " RGBA");
        return false;
    }
    entry->width = width;
    entry->height = height;
    entry->rgba.assign(rgba.begin(), rgba.end());
    ++entry->version;
    return true;
}

void Renderer::DestroyTexture(TextureId id)
{
    if (textures.Erase(id.value)) Released(id);
}

MaterialId Renderer::CreateMaterial(const Material& material)
{
    // The ground texture is made when the first ground material needs it, so a scene without one
    // never pays for it.
    if (material.ground) MakeGroundTexture();
    const std::uint32_t id = nextId++;
    materials.Add(id, material);
    return MaterialId{id};
}

void Renderer::MakeGroundTexture()
{
    // Runs its work once: later ground materials find the handle set. If creation failed, the
    // handle stays empty and the next ground material tries again.
    if (groundTexture) return;
    groundTexture = CreateTexture(GroundTexture::kSize, GroundTexture::kSize, GroundTexture::Default());
    // CreateTexture has no argument for tiling, so the flag is set on the stored entry afterwards.
    // TextureBytes reads it.
    if (TextureEntry* t = textures.Find(groundTexture.value)) t->tiling = true;
}

std::size_t Renderer::TextureBytes() const
{
    std::size_t bytes = 0;
    for (const auto& [id, t] : textures.items) {
        const std::size_t level = static_cast<std::size_t>(t.width) * static_cast<std::size_t>(t.height) * 4;
        // A tiling texture is counted with its chain of smaller levels, each a quarter of the one
        // before: 1 + 1/4 + 1/16 and so on comes to 4/3. A 256 x 256 texture has 262144 bytes in
        // its top level and counts as 349525. Multiplying before dividing keeps the integer result
        // from losing the third.
        bytes += t.tiling ? level * 4 / 3 : level;
    }
    return bytes;
}

bool Renderer::SetMaterial(MaterialId id, const Material& material)
{
    Material* m = materials.Find(id.value);
    if (!m) {
        Log::Error("Renderer: SetMaterial: no material " + Id(id.value));
        return false;
    }
    *m = material;
    // An existing material can become a ground material here, and it may be the first one in the
    // scene.
    if (material.ground) MakeGroundTexture();
    return true;
}

const Material* Renderer::GetMaterial(MaterialId id) const { return materials.Find(id.value); }

void Renderer::DestroyMaterial(MaterialId id) { materials.Erase(id.value); }

const Renderer::MeshEntry* Renderer::FindMesh(MeshId id) const { return meshes.Find(id.value); }

const Renderer::TextureEntry* Renderer::FindTexture(TextureId id) const { return textures.Find(id.value); }

const Renderer::BatchEntry* Renderer::FindBatch(BatchId id) const { return batches.Find(id.value); }

// ---- mesh renderers

MeshRendererId Renderer::CreateMeshRenderer(MeshId mesh, MaterialId material, const Mat4& world)
{
    // Mesh and material must exist now, but either may be destroyed later; the mesh renderer then
    // stays and is left out of the frames.
    if (!FindMesh(mesh)) {
        Log::Error("Renderer: CreateMeshRenderer: no mesh " + Id(mesh.value));
        return {};
    }
    if (!GetMaterial(material)) {
        Log::Error("Renderer: CreateMeshRenderer: no material " + Id(material.value));
        return {};
    }
    const std::uint32_t id = nextId++;
    MeshRendererEntry entry;
    entry.mesh = mesh;
    entry.material = material;
    entry.world = world;
    meshRenderers.Add(id, entry);
    // The id is pushed directly because Touch adds only entries that were bounded before, and this
    // one never was.
    touched.push_back(id);  // bounded and placed in its cell before the next plan
    return MeshRendererId{id};
}

// Shared lookup of the setters. The text in what names the calling method in the log, and null
// tells the caller to change nothing.
Renderer::MeshRendererEntry* Renderer::FindRenderer(MeshRendererId id, const char* what)
{
    if (MeshRendererEntry* r = meshRenderers.Find(id.value)) return r;
    Log::Error(std::string("Renderer: ") + what + ": no mesh renderer " + Id(id.value));
    return nullptr;
}

void Renderer::SetWorldMatrix(MeshRendererId id, const Mat4& world)
{
    if (auto* r = FindRenderer(id, "SetWorldMatrix")) {
        r->world = world;
        // Bounds are not worked out here but in the next RefreshCells, so moving a renderer
        // several times between frames costs one recalculation.
        Touch(id.value, *r);
    }
}

void Renderer::SetVisible(MeshRendererId id, bool visible)
{
    // Visibility, layer, shadow flag and material are read afresh by Collect in each frame and do
    // not affect bounds, so their setters need no Touch.
    if (auto* r = FindRenderer(id, "SetVisible")) r->visible = visible;
}

void Renderer::SetLayer(MeshRendererId id, int layer)
{
    auto* r = FindRenderer(id, "SetLayer");
    if (!r) return;
    if (!ValidLayer(layer)) {
        Log::Error("Renderer: SetLayer: layer " + std::to_string(layer) + " is not in 0..31");
        return;
    }
    r->layer = layer;
}

void Renderer::SetCastShadows(MeshRendererId id, bool cast)
{
    if (auto* r = FindRenderer(id, "SetCastShadows")) r->castShadows = cast;
}

void Renderer::SetMeshRendererMaterial(MeshRendererId id, MaterialId material)
{
    auto* r = FindRenderer(id, "SetMeshRendererMaterial");
    if (!r) return;
    if (!GetMaterial(material)) {
        Log::Error("Renderer: SetMeshRendererMaterial: no material " + Id(material.value));
        return;
    }
    r->material = material;
}

// Gives current bounds at any time, also between a move and the next frame. It does not store what
// it computes, so the renderer still waits for RefreshCells to place it in a cell.
Aabb Renderer::BoundsOf(const MeshRendererEntry& r) const
{
    const MeshEntry* mesh = FindMesh(r.mesh);
    if (!mesh) return {};
    // Touch sets boundsForMesh to 0 and mesh versions start at 1, so a match means that neither
    // the transform nor the mesh has changed since the bounds were stored.
    if (r.boundsForMesh == mesh->version) return r.bounds;
    return RenderMath::TransformBounds(mesh->bounds, r.world);
}

// An unknown id gives an empty box and no log entry, unlike the setters, which go through
// FindRenderer.
Aabb Renderer::WorldBounds(MeshRendererId id) const
{
    const MeshRendererEntry* r = meshRenderers.Find(id.value);
    return r ? BoundsOf(*r) : Aabb{};
}

// Marks the stored bounds as outdated. A value of 0 means the id is already waiting in touched, so
// a renderer moved ten times before a frame is listed once.
void Renderer::Touch(std::uint32_t id, MeshRendererEntry& r)
{
    if (r.boundsForMesh != 0) touched.push_back(id);
    r.boundsForMesh = 0;
}

// Takes the renderer out of its cell's member list. Collect looks up each member without a null
// check, so a renderer must leave its cell before its entry is erased.
void Renderer::LeaveCell(std::uint32_t id, MeshRendererEntry& r)
{
    if (r.cell < 0) return;
    Cell& cell = cells[std::size_t(r.cell)];
    std::erase(cell.members, id);
    // A box can grow by adding bounds but not shrink by removing them, so the cell is only marked,
    // and RefreshCells rebuilds its box from the members left.
    cell.stale = true;
    r.cell = -1;
}

// Before a plan: renderers that moved or came are bounded again and put in the cell their bounds'
// centre falls in; cells that lost or changed a member take their bounds again from what is left.
void Renderer::RefreshCells()
{
    // UpdateMesh does not know which renderers use a mesh, so they are found here by comparing
    // versions. Those with 0 are already waiting and are passed over.
    if (meshesChanged) {
        for (auto& [id, r] : meshRenderers.items) {
            const MeshEntry* mesh = FindMesh(r.mesh);
            if (mesh && r.boundsForMesh != mesh->version && r.boundsForMesh != 0) Touch(id, r);
        }
        meshesChanged = false;
    }
    // Bounds one renderer again and moves it to the right cell. If its mesh is gone it does
    // nothing; Collect skips such a renderer anyway.
    auto place = [&](std::uint32_t id, MeshRendererEntry& r) {
        const MeshEntry* mesh = FindMesh(r.mesh);
        if (!mesh) return;
        r.bounds = RenderMath::TransformBounds(mesh->bounds, r.world);
        r.boundsForMesh = mesh->version;
        // A mesh with empty bounds has no usable centre, so the translation column of the world
        // matrix gives the position instead.
        const Vec3 c = r.bounds.Empty() ? Vec3(r.world[3]) : r.bounds.Centre();
        // Rounds down rather than towards zero, so the cells on both sides of the origin keep the
        // same size: -0.2 cells becomes cell -1 and 0.2 becomes cell 0.
        const long x = long(std::floor(c.x / kCellSize)), z = long(std::floor(c.z / kCellSize));
        // A move within the same cell leaves the member list alone; only the cell's box has to be
        // rebuilt, because the old bounds are still part of it.
        if (r.cell >= 0 && cells[std::size_t(r.cell)].x == x && cells[std::size_t(r.cell)].z == z) {
            cells[std::size_t(r.cell)].stale = true;
            return;
        }
        LeaveCell(id, r);
        // Packs both cell coordinates into one key, x in the upper half and z in the lower. Going
        // through uint32_t first keeps a negative z from spreading its sign bits over x: x = 1, z
        // = -1 gives 0x00000001FFFFFFFF.
        const std::uint64_t key = (std::uint64_t(std::uint32_t(x)) << 32) | std::uint32_t(z);
        // The index stored for a new cell is the current length of cells, so the cell has to be
        // appended at once, before anything else is added. Cells are not removed here even when
        // they run empty, which keeps the indices in cellAt and in r.cell valid.
        auto [it, added] = cellAt.try_emplace(key, int(cells.size()));
        if (added) cells.push_back({x, z, {}, false, {}});
        // This reference is taken only after the push_back above, which may move the whole array.
        Cell& cell = cells[std::size_t(it->second)];
        cell.members.push_back(id);
        cell.bounds.Add(r.bounds);
        r.cell = it->second;
    };
    // An id in touched may belong to a renderer destroyed since, so the lookup can fail. The test
    // for 0 also passes over one that has already been placed.
    for (std::uint32_t id : touched)
        if (MeshRendererEntry* r = meshRenderers.Find(id); r && r->boundsForMesh == 0) place(id, *r);
    touched.clear();
    // Runs after all moves are done, so a cell that lost or changed several members is rebuilt
    // once.
    for (Cell& cell : cells)
        if (cell.stale) {
            cell.bounds = {};
            for (std::uint32_t id : cell.members)
                if (const MeshRendererEntry* r = meshRenderers.Find(id); r && r->boundsForMesh != 0)
                    cell.bounds.Add(r->bounds);
            cell.stale = false;
        }
}

// Answers between frames without a plan, from the camera's current settings and bounds brought up
// to date by WorldBounds. It leaves out the size test that Collect applies, so a tiny, distant
// renderer can be visible here and still not be drawn.
bool Renderer::IsVisibleToCamera(MeshRendererId id, CameraId cameraId) const
{
    const MeshRendererEntry* found = meshRenderers.Find(id.value);
    const Camera* cam = cameras.Find(cameraId.value);
    if (!found || !cam) return false;
    const MeshRendererEntry& r = *found;
    const Camera& c = *cam;
    if (!r.visible || !c.enabled || !(c.cullingMask & (1u << r.layer)) || !DrawableMaterial(r.material)) return false;
    // A camera whose rectangle has no area shows nothing. Leaving here also keeps a zero height
    // out of the frustum's aspect ratio.
    const Rect rect = RenderMath::PixelRect(c, outputWidth, outputHeight);
    if (rect.w <= 0 || rect.h <= 0) return false;
    return RenderMath::CameraFrustum(c, rect).Intersects(WorldBounds(id));
}

bool Renderer::IsVisibleToAnyCamera(MeshRendererId id) const
{
    for (const auto& [cameraId, camera] : cameras.items)
        if (IsVisibleToCamera(id, CameraId{cameraId})) return true;
    return false;
}

void Renderer::DestroyMeshRenderer(MeshRendererId id)
{
    // The cell must be left first, while the entry still exists to say which cell it is in. If the
    // id is still in touched, RefreshCells finds no entry for it and moves on.
    if (MeshRendererEntry* r = meshRenderers.Find(id.value)) LeaveCell(id.value, *r);
    meshRenderers.Erase(id.value);
}

bool Renderer::DrawableMaterial(MaterialId id) const { return materials.Find(id.value) != nullptr; }

// ---- streaks

namespace {
// Reports the first rule that fails, in the order written. The text goes to why without a null
// check, so callers must pass a string.
bool ValidStreaks(const StreakField& f, std::string* why)
{
    if (f.count < 0 || f.count > 100000) *why = "count " + std::to_string(f.count) + " is not in 0..100000";
    else if (!(f.boxSize.x > 0 && f.boxSize.y > 0 && f.boxSize.z > 0)) *why = "box size must be positive";
    else if (!ValidLayer(f.layer)) *why = "layer " + std::to_string(f.layer) + " is not in 0..31";
    else if (!std::isfinite(f.time) || !std::isfinite(f.speed) || !std::isfinite(f.centre.x) ||
             !std::isfinite(f.centre.y) || !std::isfinite(f.centre.z))
        *why = "time, speed and centre must be finite";
    else return true;
    return false;
}
}  // namespace

StreaksId Renderer::CreateStreaks(const StreakField& field)
{
    std::string why;
    if (!ValidStreaks(field, &why)) {
        Log::Error("Renderer: cannot create streaks: " + why);
        return {};
    }
    const std::uint32_t id = nextId++;
    streaks.Add(id, field);
    return StreaksId{id};
}

bool Renderer::SetStreaks(StreaksId id, const StreakField& field)
{
    StreakField* f = streaks.Find(id.value);
    if (!f) {
        Log::Error("Renderer: SetStreaks: no streaks " + Id(id.value));
        return false;
    }
    std::string why;
    if (!ValidStreaks(field, &why)) {
        Log::Error("Renderer: SetStreaks " + Id(id.value) + ": " + why);
        return false;
    }
    *f = field;
    return true;
}

const StreakField* Renderer::GetStreaks(StreaksId id) const { return streaks.Find(id.value); }

void Renderer::DestroyStreaks(StreaksId id) { streaks.Erase(id.value); }

// ---- batches

BatchId Renderer::CreateBatch(MeshId mesh, MaterialId material, std::span<const Mat4> instances,
                              const BatchOptions& options)
{
    if (!FindMesh(mesh)) {
        Log::Error("Renderer: CreateBatch: no mesh " + Id(mesh.value));
        return {};
    }
    if (!GetMaterial(material)) {
        Log::Error("Renderer: CreateBatch: no material " + Id(material.value));
        return {};
    }
    // Written as not greater than 0 so that a chunk size of NaN is refused along with zero and
    // negative ones.
    if (!ValidLayer(options.layer) || !(options.chunkSize > 0)) {
        Log::Error("Renderer: CreateBatch: layer must be 0..31 and chunk size positive");
        return {};
    }
    // Distances must rise strictly from above 0, since Collect steps through the levels in order
    // and stops at the first one not reached. 50 then 120 is accepted; 50 then 50 is refused.
    float nearer = 0;
    for (const BatchLod& lod : options.lods) {
        if (!FindMesh(lod.mesh) || !(lod.distance > nearer)) {
            Log::Error("Renderer: CreateBatch: each level of detail needs a mesh and a distance beyond the last");
            return {};
        }
        nearer = lod.distance;
    }
    const std::uint32_t id = nextId++;
    // Everything has been checked by now, so an id and an entry are used up only for a batch that
    // will exist.
    BatchEntry& b = batches.Add(id, {});
    b.mesh = mesh;
    b.material = material;
    b.options = options;
    b.instances.assign(instances.begin(), instances.end());
    BuildChunks(b, *FindMesh(mesh));
    return BatchId{id};
}

// Replaces all copies and sorts them into cells again. The number of copies may change, and an
// empty list is accepted; Collect then skips the batch.
bool Renderer::SetBatchInstances(BatchId id, std::span<const Mat4> instances)
{
    BatchEntry* b = batches.Find(id.value);
    if (!b) {
        Log::Error("Renderer: SetBatchInstances: no batch " + Id(id.value));
        return false;
    }
    b->instances.assign(instances.begin(), instances.end());
    if (const MeshEntry* mesh = FindMesh(b->mesh)) BuildChunks(*b, *mesh);
    ++b->version;
    return true;
}

void Renderer::SetBatchVisible(BatchId id, bool visible)
{
    BatchEntry* b = batches.Find(id.value);
    if (!b) {
        Log::Error("Renderer: SetBatchVisible: no batch " + Id(id.value));
        return;
    }
    b->visible = visible;
}

int Renderer::BatchInstanceCount(BatchId id) const
{
    const BatchEntry* b = FindBatch(id);
    return b ? static_cast<int>(b->instances.size()) : 0;
}

int Renderer::BatchChunkCount(BatchId id) const
{
    const BatchEntry* b = FindBatch(id);
    return b ? static_cast<int>(b->chunks.size()) : 0;
}

void Renderer::DestroyBatch(BatchId id)
{
    if (batches.Erase(id.value)) Released(id);
}

// Sums the cells up for the whole batch: a box around all of them and the largest reach of any.
// Collect can then reject a batch with one test before it looks at its cells. Without cells the
// box is empty and the reach 0.
void Renderer::Gather(BatchEntry& batch)
{
    batch.bounds = {};
    batch.reach = 0;
    for (const BatchChunk& c : batch.chunks) {
        batch.bounds.Add(c.bounds);
        batch.reach = std::max(batch.reach, c.reach);
    }
}

// Takes copies that the caller has already sorted and grouped, so BuildChunks need not sort them.
// The bounds and reach inside each run are used as given. All checks come before the first change,
// so a refused call leaves the batch with its old copies.
bool Renderer::SetBatchCells(BatchId id, std::vector<Mat4>&& instances, std::vector<BatchCellRun>&& runs)
{
    BatchEntry* b = batches.Find(id.value);
    if (!b) {
        Log::Error("Renderer: SetBatchCells: no batch " + Id(id.value));
        return false;
    }
    const float size = b->options.chunkSize;
    int next = 0;
    std::pair<long, long> last{};
    for (const BatchCellRun& run : runs) {
        // Each run must start where the one before ended, hold at least one copy and end within
        // the array. With 5 copies, runs of first 0, count 3 and first 3, count 2 pass; a second
        // run starting at 4 leaves a gap and fails.
        const bool inOrder =
            run.first == next && run.count > 0 && next + run.count <= static_cast<int>(instances.size());
        // The array is indexed only once the run is known to lie inside it; otherwise last stands
        // in, and the call fails in the next test.
        const auto cell = inOrder ? BatchCell(instances[static_cast<std::size_t>(run.first)], size) : last;
        // Cells must come in strictly rising order, so no cell can be split over two runs. The
        // first run has no earlier cell to be compared with, hence next > 0.
        if (!inOrder || (next > 0 && !(last < cell)) ||
            BatchCell(instances[static_cast<std::size_t>(run.first + run.count - 1)], size) != cell) {
            Log::Error("Renderer: SetBatchCells: the runs do not cover the copies once, cell by cell, in order");
            return false;
        }
        next += run.count;
        last = cell;
    }
    // Catches copies left over after the last run, including the case of copies without any runs.
    if (next != static_cast<int>(instances.size())) {
        Log::Error("Renderer: SetBatchCells: the runs do not cover the copies once, cell by cell, in order");
        return false;
    }
    b->instances = std::move(instances);
    b->chunks = std::move(runs);
    Gather(*b);
    // Recording the mesh version keeps Collect from sorting the batch again in the next frame. A
    // later UpdateMesh raises the version, and BuildChunks then replaces the caller's cells.
    if (const MeshEntry* mesh = FindMesh(b->mesh)) b->builtForMesh = mesh->version;
    ++b->version;
    return true;
}

// Instances are grouped into square cells on the ground plane by their position; each cell is culled
// as one box. Sorting them by cell keeps every cell one run of the array, so visible neighbours merge.
// Instances handed over in that order already (a caller that deals them cell by cell) are not sorted again.
void Renderer::BuildChunks(BatchEntry& batch, const MeshEntry& mesh)
{
    // Cell boxes depend on the mesh's bounds as well as on the copies, so this also runs from
    // Collect when the mesh has changed. Storing the mesh version ends that.
    batch.chunks = RenderMath::SortIntoCells(batch.instances, mesh.bounds, batch.options.chunkSize);
    Gather(batch);
    batch.builtForMesh = mesh.version;
    ++batch.version;
}

// ---- cameras

bool Renderer::ValidCamera(const Camera& c, std::string* why)
{
    // The comparisons here are written as the negation of what is wanted, so NaN, which fails any
    // comparison, is refused too.
    if (!(c.nearClip > 0) || !(c.farClip > c.nearClip)) {
        *why = "near clip must be positive and below the far clip";
        return false;
    }
    if (c.projection == Projection::Perspective && !(c.fieldOfView > 0 && c.fieldOfView < 180)) {
        *why = "field of view must be between 0 and 180 degrees";
        return false;
    }
    if (c.projection == Projection::Orthographic && !(c.orthographicSize > 0)) {
        *why = "orthographic size must be positive";
        return false;
    }
    if (!(c.viewport.w >= 0) || !(c.viewport.h >= 0)) {
        *why = "viewport size must not be negative";
        return false;
    }
    // A rotation of length zero gives no direction to look in and cannot be normalised.
    if (glm::length(c.rotation) < 1e-6f) {
        *why = "rotation must not be zero";
        return false;
    }
    return true;
}

CameraId Renderer::CreateCamera(const Camera& camera)
{
    std::string why;
    if (!ValidCamera(camera, &why)) {
        Log::Error("Renderer: cannot create camera: " + why);
        return {};
    }
    const std::uint32_t id = nextId++;
    cameras.Add(id, camera);
    return CameraId{id};
}

bool Renderer::SetCamera(CameraId id, const Camera& camera)
{
    Camera* c = cameras.Find(id.value);
    if (!c) {
        Log::Error("Renderer: SetCamera: no camera " + Id(id.value));
        return false;
    }
    std::string why;
    if (!ValidCamera(camera, &why)) {
        Log::Error("Renderer: SetCamera " + Id(id.value) + ": " + why);
        return false;
    }
    *c = camera;
    return true;
}

const Camera* Renderer::GetCamera(CameraId id) const { return cameras.Find(id.value); }

// Used by the queries below, which must return something even without a camera; it logs which of
// them was asked. GetCamera does the same lookup silently.
const Camera* Renderer::CameraOrWarn(CameraId id, const char* what) const
{
    const Camera* c = GetCamera(id);
    if (!c) Log::Error(std::string("Renderer: ") + what + ": no camera " + Id(id.value));
    return c;
}

void Renderer::DestroyCamera(CameraId id) { cameras.Erase(id.value); }

// Worked out on each call from the current output size, so it follows SetOutputSize at once.
Rect Renderer::PixelRect(CameraId id) const
{
    const Camera* c = CameraOrWarn(id, "PixelRect");
    return c ? RenderMath::PixelRect(*c, outputWidth, outputHeight) : Rect{};
}

// Cuts off the fraction, so a width of 639.5 pixels gives 639.
int Renderer::PixelWidth(CameraId id) const { return static_cast<int>(PixelRect(id).w); }
int Renderer::PixelHeight(CameraId id) const { return static_cast<int>(PixelRect(id).h); }

Vec3 Renderer::WorldToScreen(CameraId id, Vec3 world) const
{
    const Camera* c = CameraOrWarn(id, "WorldToScreen");
    return c ? RenderMath::WorldToScreen(*c, RenderMath::PixelRect(*c, outputWidth, outputHeight), world) : Vec3(0);
}

Vec3 Renderer::ScreenToWorld(CameraId id, Vec3 screen) const
{
    const Camera* c = CameraOrWarn(id, "ScreenToWorld");
    return c ? RenderMath::ScreenToWorld(*c, RenderMath::PixelRect(*c, outputWidth, outputHeight), screen) : Vec3(0);
}

Mat4 Renderer::ViewProjection(CameraId id) const
{
    const Camera* c = CameraOrWarn(id, "ViewProjection");
    if (!c) return Mat4(1);
    const Rect r = RenderMath::PixelRect(*c, outputWidth, outputHeight);
    // The view is applied first and the projection second, as matrices act on a column vector from
    // the right. A rectangle without height uses an aspect of 1 in place of a division by zero.
    return RenderMath::ProjectionMatrix(*c, r.h > 0 ? r.w / r.h : 1) * RenderMath::ViewMatrix(*c);
}

// ---- sun and environment

LightId Renderer::CreateLight(const DirectionalLight& light)
{
    // BuildPlan and PlanShadows normalise the direction, which would give NaN for a zero vector.
    // NaN itself fails this test as well.
    if (!(glm::length(light.direction) > 1e-6f)) {
        Log::Error("Renderer: cannot create light: direction must not be zero");
        return {};
    }
    const std::uint32_t id = nextId++;
    lights.Add(id, light);
    return LightId{id};
}

bool Renderer::SetLight(LightId id, const DirectionalLight& light)
{
    DirectionalLight* l = lights.Find(id.value);
    if (!l) {
        Log::Error("Renderer: SetLight: no light " + Id(id.value));
        return false;
    }
    if (!(glm::length(light.direction) > 1e-6f)) {
        Log::Error("Renderer: SetLight: direction must not be zero");
        return false;
    }
    *l = light;
    return true;
}

const DirectionalLight* Renderer::GetLight(LightId id) const { return lights.Find(id.value); }

void Renderer::DestroyLight(LightId id) { lights.Erase(id.value); }

void Renderer::SetAmbient(const Ambient& a) { ambient = a; }

// Does not touch the ambient light; a caller who wants it to match the new sky calls
// RefreshAmbientFromSky afterwards.
void Renderer::SetSky(const Sky& s) { sky = s; }

// A hemisphere seen from the ground: the upper half is mostly zenith fading to the horizon, the
// lower half is the sky's ground colour lifted by the horizon, and it bounces back weaker.
void Renderer::RefreshAmbientFromSky()
{
    // Overwrites the two colours that SetAmbient may have set. With the overcast sky, red is 0.72
    // + (0.50 - 0.72) * 0.55 = 0.599.
    ambient.sky = Mix(sky.horizon, sky.zenith, 0.55f);
    // For the same overcast sky, red is 0.72 + (0.36 - 0.72) * 0.6 = 0.504, and the factor 0.7
    // below brings it to about 0.353.
    const Color below = Mix(sky.horizon, sky.ground, 0.6f);
    ambient.ground = {below.r * 0.7f, below.g * 0.7f, below.b * 0.7f, 1};
}

bool Renderer::SetFog(const Fog& f)
{
    // The distances matter only while fog is on, so fog that is switched off is stored with
    // whatever range it has.
    if (f.enabled && !(f.end > f.start)) {
        Log::Error("Renderer: SetFog: fog end must lie beyond its start");
        return false;
    }
    fog = f;
    return true;
}

// Takes the settings as a whole or not at all: one value out of range leaves all earlier settings
// in force.
bool Renderer::SetQuality(const QualitySettings& q)
{
    if (q.antiAliasing != 0 && q.antiAliasing != 2 && q.antiAliasing != 4) {
        Log::Error("Renderer: SetQuality: anti-aliasing must be 0, 2 or 4 samples, not " +
                   std::to_string(q.antiAliasing));
        return false;
    }
    if (q.shadowResolution != 512 && q.shadowResolution != 1024 && q.shadowResolution != 2048) {
        Log::Error("Renderer: SetQuality: shadow resolution must be 512, 1024 or 2048, not " +
                   std::to_string(q.shadowResolution));
        return false;
    }
    if (!(q.shadowDistance > 0)) {
        Log::Error("Renderer: SetQuality: shadow distance must be positive");
        return false;
    }
    if (!(q.detailDistance > 0)) {
        Log::Error("Renderer: SetQuality: detail distance must be positive");
        return false;
    }
    // This is a share of the distance. At 0.1 an object with a half-diagonal of 5 would already
    // vanish 50 units away, so larger values are refused; 0 turns the size test off.
    if (!(q.smallestDrawn >= 0 && q.smallestDrawn < 0.1f)) {
        Log::Error("Renderer: SetQuality: the smallest drawn share must be 0 to 0.1");
        return false;
    }
    quality = q;
    return true;
}

void Renderer::SetPostProcess(const PostProcess& p) { post = p; }

// ---- overlay

void Renderer::DrawQuad2D(Rect rect, Rect uvRect, TextureId texture, Color colour)
{
    // The clip is copied into the quad now, so a later SetClip2D or ResetClip2D does not change
    // quads already queued.
    QueueQuad(rect, uvRect, texture, colour, clip2D);
}

void Renderer::DrawQuad2D(Rect rect, Rect uvRect, TextureId texture, Color colour, Rect clip)
{
    // A negative width in a queued clip means "no clip", so a caller's negative width is raised to
    // 0, which cuts everything away instead of nothing. The clip given here replaces clip2D; the
    // two are not intersected.
    QueueQuad(rect, uvRect, texture, colour, {clip.x, clip.y, std::max(clip.w, 0.0f), std::max(clip.h, 0.0f)});
}

void Renderer::DrawQuad2D(Rect rect, Rect uvRect, TextureId texture, Color colour, Rect clip, float rotation,
                          Vec2 pivot)
{
    QueueQuad(rect, uvRect, texture, colour, {clip.x, clip.y, std::max(clip.w, 0.0f), std::max(clip.h, 0.0f)}, rotation,
              pivot);
}

void Renderer::QueueQuad(Rect rect, Rect uvRect, TextureId texture, Color colour, Rect clip, float rotation, Vec2 pivot)
{
    if (texture && !FindTexture(texture)) {
        // Remembers the ids already reported, so a quad drawn in every frame with a missing
        // texture logs one error and not one per frame.
        if (warnedTextures.insert(texture.value).second)
            Log::Error("Renderer: DrawQuad2D: no texture " + Id(texture.value) + "; drawing the quad untextured");
        texture = {};
    }
    pendingQuads.push_back({rect, uvRect, colour, clip, texture, rotation, pivot});
}

void Renderer::SetClip2D(Rect clip) { clip2D = {clip.x, clip.y, std::max(clip.w, 0.0f), std::max(clip.h, 0.0f)}; }

// The negative width is the mark for "no clip" that PlanOverlay looks for; SetClip2D can never
// produce it.
void Renderer::ResetClip2D() { clip2D = {-1, -1, -1, -1}; }

// Quads cut to nothing are dropped. A run keeps going while quads share its texture; untextured quads
// join any run, since the overlay shader can skip the texture per vertex.
void Renderer::PlanOverlay(FramePlan& p)
{
    const Rect screen{0, 0, static_cast<float>(outputWidth), static_cast<float>(outputHeight)};
    // Each quad is copied because its clip is rewritten below to the part really shown.
    for (Quad2D q : pendingQuads) {
        // Unclipped quads are resolved against the output size only now, so they follow a
        // SetOutputSize made after they were queued.
        Rect c = q.clip.w < 0 ? screen : q.clip;
        if (q.rotation != 0) {
            // A turned quad cannot be cut to a rectangle as a whole one can; it is kept whole while its
            // turned bounds touch the clip.
            const float cs = std::abs(std::cos(q.rotation)), sn = std::abs(std::sin(q.rotation));
            // The box around a turned quad is centred on the turned middle of the quad, which
            // moves when the pivot lies elsewhere.
            const Vec2 mid(q.rect.x + q.rect.w / 2, q.rect.y + q.rect.h / 2);
            const Vec2 centre = q.Turned(mid);
            // Despite its name this holds the full width and height of the box around the turned
            // quad, and the next line halves them. A 100 x 20 quad turned by a quarter circle
            // gives about 20 x 100.
            const Vec2 half(q.rect.w * cs + q.rect.h * sn, q.rect.w * sn + q.rect.h * cs);
            q.clip = {centre.x - half.x / 2, centre.y - half.y / 2, half.x, half.y};
            const float ox0 = std::max({c.x, q.clip.x, 0.0f}), oy0 = std::max({c.y, q.clip.y, 0.0f});
            const float ox1 = std::min({c.x + c.w, q.clip.x + q.clip.w, screen.w}),
                        oy1 = std::min({c.y + c.h, q.clip.y + q.clip.h, screen.h});
            if (ox1 <= ox0 || oy1 <= oy0 || q.colour.a <= 0) continue;
        } else {
            // Clip, quad and screen are intersected. For a quad from x = -10 to 50 under a clip
            // from 20 to 200, the visible part runs from 20 to 50.
            const float x0 = std::max({c.x, q.rect.x, 0.0f}), y0 = std::max({c.y, q.rect.y, 0.0f});
            const float x1 = std::min({c.x + c.w, q.rect.x + q.rect.w, screen.w}),
                        y1 = std::min({c.y + c.h, q.rect.y + q.rect.h, screen.h});
            if (x1 <= x0 || y1 <= y0 || q.colour.a <= 0) continue;
            // From here on the clip is the visible part itself.
            q.clip = {x0, y0, x1 - x0, y1 - y0};
        }
        const int index = static_cast<int>(p.quads.size());
        p.quads.push_back(q);
        OverlayRun* run = p.overlay.empty() ? nullptr : &p.overlay.back();
        // Only the last run is tried, because joining an earlier one would change which quad lies
        // on top. Quads with no texture, texture A, no texture and texture B, in that order, give
        // two runs: three quads with A, then one with B.
        if (run && (!q.texture || !run->texture || run->texture == q.texture)) {
            // A run that began with untextured quads takes on the first texture that comes along,
            // and later quads are compared with that.
            if (!run->texture) run->texture = q.texture;
            run->quadCount++;
        } else {
            p.overlay.push_back({q.texture, index, 1});
        }
    }
    // Quads last for one frame; whoever wants them again has to queue them again.
    pendingQuads.clear();
}

// ---- the frame

bool Renderer::SetOutputSize(int width, int height)
{
    // Camera rectangles are computed from these two values when needed, so no camera has to be
    // updated here.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        Log::Error("Renderer: SetOutputSize: " + std::to_string(width) + "x" + std::to_string(height) +
                   " is not a usable size");
        return false;
    }
    outputWidth = width;
    outputHeight = height;
    return true;
}

// A mesh renderer casts a shadow while its bounds' half-diagonal is at least this fraction of its
// distance from the viewpoint (a few shadow-map texels); it is drawn while it is at least the
// quality's smallestDrawn (by default about a pixel of a phone's screen). A batch's cell is dropped
// the same way by its largest copy (a stump on the far hill); nearer, its far cells draw simpler
// meshes instead.
constexpr float kSmallestShadow = 0.008f;

// Finds what one view draws and hands each item to emit, for camera passes and the shadow pass
// alike. RefreshCells must have run before, since the stored r.bounds are read directly. Sizes are
// judged from eye, which need not be where the frustum starts: the shadow pass uses the sun's
// frustum and the camera's position.
template <typename Emit>
void Renderer::Collect(const Frustum& frustum, Vec3 eye, std::uint32_t mask, bool shadowPass, FramePlan& p, Emit emit)
{
    for (const Cell& cell : cells) {
        // One test rejects a whole cell, so members are looked at only in cells that touch the
        // view. The cell's box covers all its members, so nothing visible is lost.
        if (cell.members.empty() || !frustum.Intersects(cell.bounds)) continue;
        for (std::uint32_t id : cell.members) {
            const MeshRendererEntry& r = *meshRenderers.Find(id);
            if (!r.visible || !(mask & (1u << r.layer)) || (shadowPass && !r.castShadows)) continue;
            const MeshEntry* mesh = FindMesh(r.mesh);
            const Material* material = GetMaterial(r.material);
            if (!mesh || !material || (shadowPass && material->alphaBlend)) continue;
            if (!frustum.Intersects(r.bounds)) continue;
            // Too small to see from here (or for its shadow to be seen): a pebble on the far hill.
            const float reach = 0.5f * glm::length(r.bounds.Size());
            // Both sides are lengths, so a bigger object stays longer. In the shadow pass, with
            // 0.008, a half-diagonal of 0.5 stops casting beyond 0.5 / 0.008 = 62.5 units.
            if (reach < glm::distance(r.bounds.Centre(), eye) * (shadowPass ? kSmallestShadow : quality.smallestDrawn))
                continue;
            DrawItem item;
            item.mesh = r.mesh;
            item.material = r.material;
            item.world = r.world;
            emit(item, r.bounds, *material);
        }
    }
    if (!shadowPass) {
        static const Material blended = [] {
            Material m;
            m.alphaBlend = true;
            return m;
        }();
        for (const auto& [id, f] : streaks.items) {
            if (!f.visible || f.count == 0 || !(mask & (1u << f.layer))) continue;
            const Aabb box = f.Bounds();
            if (!frustum.Intersects(box)) continue;
            DrawItem item;
            item.streaks = StreaksId{id};
            emit(item, box, blended);
        }
    }
    for (auto& [id, b] : batches.items) {
        if (!b.visible || b.instances.empty() || !(mask & (1u << b.options.layer)) ||
            (shadowPass && !b.options.castShadows))
            continue;
        const MeshEntry* mesh = FindMesh(b.mesh);
        const Material* material = GetMaterial(b.material);
        if (!mesh || !material || (shadowPass && material->alphaBlend)) continue;
        // Happens at most once per batch in a plan, since the mesh version does not change during
        // it. This matters because sorting reorders the copies, and ranges already planned for
        // another pass would then point at the wrong ones.
        if (b.builtForMesh != mesh->version) BuildChunks(b, *mesh);
        const float smallest = shadowPass ? kSmallestShadow : quality.smallestDrawn;
        // A cheap test for the whole batch first: the largest reach of any copy against the
        // distance to the batch's nearest point. If even that fails, no single cell can pass.
        if (!frustum.Intersects(b.bounds) || b.reach < b.bounds.DistanceTo(eye) * smallest) continue;
        // Each visible cell's level: how many of the batch's lod distances its nearest point lies beyond.
        chunkLevels.assign(b.chunks.size(), -1);
        int deepest = -1;
        for (std::size_t c = 0; c < b.chunks.size(); ++c) {
            const Aabb& bounds = b.chunks[c].bounds;
            if (!frustum.Intersects(bounds)) continue;
            const float distance = bounds.DistanceTo(eye);
            if (b.chunks[c].reach < distance * smallest) continue;
            int level = 0;
            // The quality setting scales the distances. With levels at 50 and 120 and a
            // detailDistance of 0.5 the limits are 25 and 60: a cell 20 away keeps level 0, one at
            // 40 gets level 1 and one at 60 level 2.
            while (level < static_cast<int>(b.options.lods.size()) &&
                   distance >= b.options.lods[static_cast<std::size_t>(level)].distance * quality.detailDistance)
                ++level;
            chunkLevels[c] = static_cast<std::int8_t>(level);
            deepest = std::max(deepest, level);
        }
        // One draw per level in sight, of its cells' runs of instances.
        for (int level = 0; level <= deepest; ++level) {
            DrawItem item;
            item.mesh = level == 0 ? b.mesh : b.options.lods[static_cast<std::size_t>(level - 1)].mesh;
            if (!FindMesh(item.mesh)) item.mesh = b.mesh;  // a level whose mesh has gone draws the batch's own
            item.material = b.material;
            item.batch = BatchId{id};
            // The item owns the stretch of the plan's shared range list that starts here;
            // rangeCount is filled in once its cells have been added.
            item.firstRange = static_cast<int>(p.ranges.size());
            item.instances = 0;
            Aabb box;
            for (std::size_t c = 0; c < b.chunks.size(); ++c) {
                if (chunkLevels[c] != level) continue;
                const BatchChunk& chunk = b.chunks[c];
                box.Add(chunk.bounds);
                item.instances += chunk.count;
                // Joins a cell to the previous range if its copies follow on directly, but never
                // to a range of an earlier item, which the first condition rules out. Cells
                // covering 0 to 9, 10 to 14 and 20 to 23 become two ranges, 15 copies from 0 and 4
                // from 20.
                if (p.ranges.size() > static_cast<std::size_t>(item.firstRange) &&
                    p.ranges.back().first + p.ranges.back().count == chunk.first)
                    p.ranges.back().count += chunk.count;
                else p.ranges.push_back({chunk.first, chunk.count});
            }
            item.rangeCount = static_cast<int>(p.ranges.size()) - item.firstRange;
            // A level between 0 and the deepest may have no cells in sight, and is then not drawn.
            if (item.instances > 0) emit(item, box, *material);
        }
    }
}

// Needs p.sun, p.light and p.cameras to be filled in, so BuildPlan calls it after the camera
// passes.
void Renderer::PlanShadows(FramePlan& p)
{
    p.shadow = {};
    // p.sun is tested before p.light is read, because without a sun p.light still holds the values
    // of an earlier plan.
    if (!p.sun || p.light.shadows != ShadowMode::Hard || quality.shadows != ShadowQuality::Hard || !(sky.sunShadow > 0))
        return;
    // There is one shadow map per frame, fitted to the first camera in drawing order that wants
    // shadows. Other cameras with shadows use the same map.
    const CameraPass* framing = nullptr;
    for (const CameraPass& pass : p.cameras)
        if (pass.camera.shadows) {
            framing = &pass;
            break;
        }
    if (!framing) return;

    // Bound the slice of the view that shadows cover with a sphere, so the map's size does not change
    // as the camera turns; snap its centre to whole texels so shadow edges do not crawl as it moves.
    const Camera& cam = framing->camera;
    // With a near clip of 0.1 and a shadow distance of 60 the slice ends at 60.1, or at the far
    // clip if that is closer.
    const float reach = std::min(cam.farClip, cam.nearClip + quality.shadowDistance);
    const Rect r = framing->pixelRect;
    Vec3 centre(0);
    Vec3 corners[8];
    int n = 0;
    // The four corners of the camera's rectangle, at the near depth and at the end of the slice,
    // are the eight corners of the volume to cover.
    for (float depth : {cam.nearClip, reach})
        for (Vec2 c : {Vec2(r.x, r.y), Vec2(r.x + r.w, r.y), Vec2(r.x, r.y + r.h), Vec2(r.x + r.w, r.y + r.h)}) {
            corners[n] = RenderMath::ScreenToWorld(cam, r, Vec3(c, depth));
            centre += corners[n++];
        }
    centre /= 8.0f;
    float radius = 0;
    for (const Vec3& c : corners) radius = std::max(radius, glm::length(c - centre));
    // Rounding up to a whole number hides tiny differences in the computed radius, which would
    // otherwise change the texel size from frame to frame and undo the snapping below.
    radius = std::ceil(radius);

    const Vec3 dir = glm::normalize(p.light.direction);
    // lookAt needs an up direction that is not parallel to the view, so a sun almost straight
    // overhead uses the z axis instead.
    const Vec3 up = std::fabs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    // Looks from the origin and not from the sphere's centre, so the texel grid stays fixed in the
    // world while the camera moves.
    const Mat4 lightView = glm::lookAt(Vec3(0), dir, up);
    Vec3 local = Vec3(lightView * Vec4(centre, 1));
    // With a radius of 32 and a resolution of 1024 a texel is 64 / 1024 = 0.0625 units wide, and a
    // centre at x = 10.03 snaps to 10.0. The centre thus moves in whole texels only.
    const float texel = 2 * radius / static_cast<float>(quality.shadowResolution);
    local.x = std::floor(local.x / texel) * texel;
    local.y = std::floor(local.y / texel) * texel;
    const float behind = 80;  // casters between the sun and the covered sphere, such as hills and tall trees
    // The light looks along negative z, so depths are negated. With local.z = -100 and a radius of
    // 32 the near plane is at -12 and the far plane at 132; a negative near plane is fine for an
    // orthographic projection.
    const Mat4 projection = glm::ortho(local.x - radius, local.x + radius, local.y - radius, local.y + radius,
                                       -(local.z + radius + behind), -(local.z - radius));
    p.shadow.lightViewProjection = projection * lightView;
    p.shadow.resolution = quality.shadowResolution;
    p.shadow.texel = texel;
    p.shadow.reach = reach;
    // All layers may cast, whatever the camera's culling mask says. Sizes are measured from the
    // camera, since it is there that a small shadow would be seen.
    Collect(Frustum::FromMatrix(p.shadow.lightViewProjection), cam.position, ~0u, true, p,
            [&](DrawItem& item, const Aabb&, const Material&) { p.shadow.casters.push_back(item); });
    // Puts casters with the same mesh next to each other. Materials do not count in this order.
    std::stable_sort(p.shadow.casters.begin(), p.shadow.casters.end(),
                     [](const DrawItem& a, const DrawItem& b) { return a.mesh < b.mesh; });
    // Without casters the map is not used at all, and BuildPlan then switches shadows off for the
    // cameras too.
    p.shadow.active = !p.shadow.casters.empty();
}

// Fills a plan that is reused from frame to frame, so the lists are emptied first and no entry of
// the last frame survives. The steps depend on each other: cells before collecting, cameras before
// shadows, and the counting last.
void Renderer::BuildPlan(FramePlan& p)
{
    p.outputWidth = outputWidth;
    p.outputHeight = outputHeight;
    p.antiAliasing = quality.antiAliasing;
    p.ambient = ambient;
    p.sky = sky;
    p.fog = fog;
    p.post = post;
    p.cameras.clear();
    p.ranges.clear();
    p.quads.clear();
    p.overlay.clear();
    p.stats = {};

    p.sun = false;
    std::uint32_t sunId = 0;
    // The table's order is not relied on; ids are compared, so the light created first among the
    // enabled ones is the sun. A sunId of 0 means none has been found yet.
    for (const auto& [id, light] : lights.items)
        if (light.enabled && (!sunId || id < sunId)) sunId = id;  // the lowest id rules
    if (const DirectionalLight* light = lights.Find(sunId)) {
        p.light = *light;
        p.light.direction = glm::normalize(light->direction);
        p.sun = true;
    }

    // Has to come before the first Collect, which reads cell boxes and renderer bounds as they are
    // stored.
    RefreshCells();
    std::vector<std::pair<int, std::uint32_t>> order;
    for (const auto& [id, c] : cameras.items)
        if (c.enabled) order.push_back({c.depth, id});
    // Pairs compare by depth and then by id, so cameras with a lower depth come first and equal
    // depths keep the order of creation.
    std::sort(order.begin(), order.end());
    for (const auto& [depth, id] : order) {
        const Camera& c = *cameras.Find(id);
        CameraPass pass;
        pass.id = CameraId{id};
        pass.camera = c;
        pass.pixelRect = RenderMath::PixelRect(c, outputWidth, outputHeight);
        // Skips cameras without any area, which also protects the division by the height below.
        if (pass.pixelRect.w <= 0 || pass.pixelRect.h <= 0) continue;
        pass.view = RenderMath::ViewMatrix(c);
        pass.projection = RenderMath::ProjectionMatrix(c, pass.pixelRect.w / pass.pixelRect.h);
        pass.drawSky = c.clear == ClearMode::Sky;
        p.cameras.push_back(std::move(pass));
    }
    for (CameraPass& pass : p.cameras) {
        const Frustum frustum = Frustum::FromMatrix(pass.projection * pass.view);
        Collect(frustum, pass.camera.position, pass.camera.cullingMask, false, p,
                [&](DrawItem& item, const Aabb& box, const Material& material) {
                    // Measured to the centre of the box, not its nearest point. A batch level
                    // counts as one item here, with a box around all its visible cells.
                    item.distance = glm::length(box.Centre() - pass.camera.position);
                    (material.alphaBlend ? pass.blended : pass.opaque).push_back(item);
                });
        // Groups draws by material and then by mesh, so neighbours in the list share as much as
        // possible.
        std::stable_sort(pass.opaque.begin(), pass.opaque.end(), [](const DrawItem& a, const DrawItem& b) {
            return a.material != b.material ? a.material < b.material : a.mesh < b.mesh;
        });
        // Blended items are drawn from far to near, because each one mixes with what is already
        // behind it.
        std::stable_sort(pass.blended.begin(), pass.blended.end(),
                         [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });
    }
    PlanShadows(p);
    // Decided only after PlanShadows, which may find no sun or no casters.
    for (CameraPass& pass : p.cameras) pass.receiveShadows = p.shadow.active && pass.camera.shadows;
    // Post processing works on what the cameras drew, so it is switched off in the plan when there
    // are none. The stored setting stays as it was.
    p.post.enabled = post.enabled && !p.cameras.empty();
    PlanOverlay(p);

    // Count exactly what a backend issues for this plan.
    FrameStats& s = p.stats;
    // An item of a batch counts as one draw call however many copies it has, while its triangles
    // are multiplied by the copies.
    auto count = [&](const DrawItem& item, bool shadow) {
        s.drawCalls++;
        if (shadow) s.shadowDrawCalls++;
        s.instances += item.instances;
        // Streak items carry no mesh, so they must be told apart before FindMesh. Each streak
        // counts as two triangles.
        if (item.streaks) s.triangles += 2 * static_cast<std::int64_t>(streaks.Find(item.streaks.value)->count);
        else s.triangles += static_cast<std::int64_t>(FindMesh(item.mesh)->data.TriangleCount()) * item.instances;
    };
    if (p.shadow.active)
        for (const DrawItem& item : p.shadow.casters) count(item, true);
    for (const CameraPass& pass : p.cameras) {
        s.camerasDrawn++;
        // The sky counts as one draw of a single triangle, as does post processing below.
        if (pass.drawSky) {
            s.drawCalls++;
            s.triangles++;
        }
        for (const DrawItem& item : pass.opaque) count(item, false);
        for (const DrawItem& item : pass.blended) count(item, false);
    }
    if (p.post.enabled) {
        s.drawCalls++;
        s.triangles++;
    }
    // One draw call per overlay run, not per quad, which is what joining quads into runs saves.
    s.drawCalls += static_cast<int>(p.overlay.size());
    s.quads2D = static_cast<int>(p.quads.size());
    s.triangles += 2 * s.quads2D;
}

// The only place where the frame's steps are put in order. The stats are copied after Draw, so
// until then the old values stay readable, and the frame count rises last.
void Renderer::RenderFrame()
{
    BeginFrame();
    BuildPlan(plan);
    Draw(plan);
    stats = plan.stats;
    ++frames;
}

// Before the first RenderFrame there is no picture to read, so the call fails without reaching
// ReadFrame.
bool Renderer::ReadPixels(Image& out)
{
    if (frames == 0) {
        Log::Error("Renderer: no frame has been rendered yet");
        return false;
    }
    return ReadFrame(out);
}

bool Renderer::Screenshot(const std::string& path)
{
    Image image;
    // ReadPixels has already logged if no frame was rendered, so nothing is added here.
    if (!ReadPixels(image)) return false;
    std::string why;
    if (!image.WritePng(path, &why)) {
        Log::Error("Renderer: screenshot: " + why);
        return false;
    }
    return true;
}
