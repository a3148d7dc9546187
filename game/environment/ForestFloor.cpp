/*
 * Builds small meshes in code and covers the ground round the main camera with instanced copies of
 * them. LateUpdate drives it: when the view, cover distance, terrain or standing things have
 * changed, it takes a snapshot on the main thread. A background job runs Scatter on that snapshot
 * and sorts the matrices into cells; later frames poll the future, and ApplyNext hands the result
 * to the batches. Hashes of the cell stand in for a random generator, so a new deal repeats the
 * old one.
 */
#include "game/environment/ForestFloor.h"

#include "engine/core/Background.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/data/TerrainData.h"
#include "engine/render/CameraComponent.h"
#include "engine/render/Graphics.h"
#include "engine/render/GraphicsQuality.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/RenderSpace.h"
#include "engine/render/TerrainRenderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// Hashes a number to a fraction from 0 up to but not including 1: 24 bits divided by 2^24, which a
// float holds exactly.
float Unit(std::uint32_t x) { return static_cast<float>(HashU32(x) >> 8) / 16777216.0f; }

Color Shade(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

// A triangle seen from both sides, lit as the ground it stands on is (normals up), so a blade or a
// frond is never darker from behind.
void TwoSided(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Color ca, Color cb, Color cc)
{
    // Each side has its own three vertices and the second is wound the other way, so a tuft of
    // eight blades comes to 48 vertices.
    for (int side = 0; side < 2; ++side) {
        const auto base = static_cast<std::uint32_t>(m.positions.size());
        for (auto [p, col] : {std::pair{a, ca}, std::pair{b, cb}, std::pair{c, cc}}) {
            m.positions.push_back(p);
            m.normals.push_back(Vec3(0, 1, 0));
            m.colours.push_back(col);
        }
        if (side == 0) m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
        else m.indices.insert(m.indices.end(), {base, base + 2, base + 1});
    }
}

// The blades are 0.2 to 0.38 high and lean out to about 0.1 at most, which Reach covers with 0.11;
// a wider tuft needs a larger value there.
MeshData GrassTuft()
{
    MeshData m;
    const Color root{0.16f, 0.30f, 0.09f, 1}, tip{0.42f, 0.62f, 0.22f, 1};
    for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * 2.4f, h = 0.2f + 0.18f * Unit(static_cast<std::uint32_t>(i) + 7);
        const Vec3 out(std::cos(a), 0, std::sin(a)), side(-out.z, 0, out.x);
        TwoSided(m, out * 0.04f - side * 0.035f, out * 0.04f + side * 0.035f, out * (0.07f + 0.08f * h) + Vec3(0, h, 0),
                 root, root, Shade(tip, 0.85f + 0.3f * Unit(static_cast<std::uint32_t>(i) + 40)));
    }
    return m;
}

// Seven fronds a seventh of a turn apart, give or take a jitter. Each is two triangles sharing the
// edge from base to tip; the middle stands at 0.3 and the tip at 0.14, so the frond arches over.
MeshData Fern()
{
    MeshData m;
    const Color stem{0.14f, 0.30f, 0.10f, 1}, leaf{0.15f, 0.34f, 0.10f, 1};
    for (int i = 0; i < 7; ++i) {
        const float a = static_cast<float>(i) * 0.8976f + 0.2f * Unit(static_cast<std::uint32_t>(i));
        const Vec3 out(std::cos(a), 0, std::sin(a)), side(-out.z, 0, out.x);
        const Vec3 base(0, 0.02f, 0), mid = out * 0.24f + Vec3(0, 0.3f, 0), tip = out * 0.5f + Vec3(0, 0.14f, 0);
        TwoSided(m, base, mid - side * 0.08f, tip, stem, leaf, Shade(leaf, 1.2f));
        TwoSided(m, base, tip, mid + side * 0.08f, stem, Shade(leaf, 1.2f), leaf);
    }
    return m;
}

MeshData NeedleLitter()
{
    MeshData m;
    for (int i = 0; i < 10; ++i) {
        const auto k = static_cast<std::uint32_t>(i) * 3;
        const Vec3 at((Unit(k) - 0.5f) * 0.5f, 0.015f, (Unit(k + 1) - 0.5f) * 0.5f);
        const float a = Unit(k + 2) * 6.2832f;
        const Vec3 along(std::cos(a) * 0.07f, 0, std::sin(a) * 0.07f), side(-along.z * 0.12f, 0, along.x * 0.12f);
        const Color c = Unit(k + 5) < 0.5f ? Color{0.52f, 0.34f, 0.18f, 1} : Color{0.38f, 0.26f, 0.15f, 1};
        const auto base = static_cast<std::uint32_t>(m.positions.size());
        for (const Vec3& p : {at - along - side, at + along, at - along + side}) {
            m.positions.push_back(p);
            m.normals.push_back(Vec3(0, 1, 0));
            m.colours.push_back(c);
        }
        // Wound to face up; lying flat, a needle needs no second side.
        m.indices.insert(m.indices.end(), {base, base + 2, base + 1});
    }
    return m;
}

// A low cushion of moss a hand's breadth high in the middle, its rim under the ground: a ring of
// lobes, dark round a lighter crown and edged in fresh yellow-green, so the patch stands apart from
// the ground round it from walking distance, and a troop on it has room.
MeshData MossCushion()
{
    MeshData m;
    constexpr int lobes = 9;
    const Color rim{0.30f, 0.44f, 0.10f, 1}, body{0.09f, 0.26f, 0.06f, 1}, crown{0.16f, 0.38f, 0.08f, 1};
    auto vertex = [&m](Vec3 p, Color c) {
        m.positions.push_back(p);
        m.normals.push_back(Vec3(0, 1, 0));
        m.colours.push_back(c);
        return static_cast<std::uint32_t>(m.positions.size() - 1);
    };
    const std::uint32_t top = vertex(Vec3(0, 0.045f, 0), crown);
    std::uint32_t outer[lobes], inner[lobes];
    for (int i = 0; i < lobes; ++i) {
        const auto k = static_cast<std::uint32_t>(i) * 5 + 101;
        // The jitter of up to 0.3 is less than the 0.698 between lobes, so the angles keep rising
        // round the ring and no triangle folds over its neighbour.
        const float a = static_cast<float>(i) * 6.2832f / lobes + 0.3f * Unit(k);
        const Vec3 out(std::cos(a), 0, std::sin(a));
        const float r = 0.34f + 0.1f * Unit(k + 1);
        outer[i] = vertex(out * r + Vec3(0, -0.015f, 0), rim);
        inner[i] = vertex(out * (r * 0.55f) + Vec3(0, 0.028f + 0.012f * Unit(k + 2), 0),
                          Shade(body, 0.9f + 0.25f * Unit(k + 3)));
    }
    for (int i = 0; i < lobes; ++i) {
        const int j = (i + 1) % lobes;
        m.indices.insert(m.indices.end(), {top, inner[j], inner[i]});
        m.indices.insert(m.indices.end(), {inner[i], inner[j], outer[i]});
        m.indices.insert(m.indices.end(), {outer[i], inner[j], outer[j]});
    }
    return m;
}

MeshData Twig()
{
    MeshData m = MeshBuilder::Box({0.55f, 0.035f, 0.035f}, {0.36f, 0.26f, 0.17f, 1});
    m.Append(MeshBuilder::Box({0.18f, 0.025f, 0.025f}, {0.40f, 0.30f, 0.20f, 1}),
             glm::rotate(glm::translate(Mat4(1), Vec3(0.1f, 0, 0.05f)), 0.7f, Vec3(0, 1, 0)));
    // Done after the append so that both boxes rise together. At size 1 it cancels the 0.02 by
    // which Scatter sinks things into the ground.
    for (Vec3& p : m.positions) p.y += 0.02f;
    return m;
}

// Makes all the meshes at the first call and shares them afterwards. The entries stand in the
// order of Kind, and a new kind needs one here: a missing entry would be a null pointer, which
// Build dereferences.
std::shared_ptr<const MeshData> MeshOf(ForestFloor::Kind kind)
{
    static const std::array<std::shared_ptr<const MeshData>, ForestFloor::KindCount> all = {
        std::make_shared<const MeshData>(GrassTuft()),
        std::make_shared<const MeshData>(Fern()),
        std::make_shared<const MeshData>(NeedleLitter()),
        std::make_shared<const MeshData>(Twig()),
        std::make_shared<const MeshData>(MeshBuilder::Rock(0.13f, 4, {0.47f, 0.46f, 0.43f, 1})),
        std::make_shared<const MeshData>(MossCushion())};
    return all[kind];
}

// What stands on the floor, main thread only; counted at each change so that the floor deals again.
std::vector<Ref<GameObject>>& Standing()
{
    static std::vector<Ref<GameObject>> all;
    return all;
}
// A count rather than a flag, so that several floors can each compare it with their own
// standingSeen and notice the same change.
std::uint64_t standingChanges = 0;

bool Near(const std::vector<Vec2>& points, Vec2 p, float distance)
{
    for (const Vec2& q : points)
        if (glm::length(q - p) < distance) return true;
    return false;
}

// Keys a spot by its position in whole centimetres (1.234 m gives 123), so a cushion keeps its
// turn and size from deal to deal while its object stays put.
std::uint32_t PlaceKey(Vec2 p)
{
    return HashGrid(static_cast<std::uint32_t>(std::lround(p.x * 100)),
                    static_cast<std::uint32_t>(std::lround(p.y * 100)), 0x85ebca6bu);
}

}  // namespace

float ForestFloor::Reach(Kind kind)
{
    // In the order of Kind. A zero makes Scatter skip the clearance test.
    static constexpr float reach[KindCount] = {0.11f, 0.5f, 0, 0.32f, 0.14f, 0};
    return reach[kind];
}

void ForestFloor::AddStanding(GameObject& standing)
{
    Standing().emplace_back(standing);
    ++standingChanges;
}

void ForestFloor::RemoveStanding(GameObject& standing)
{
    // Entries whose object has gone are swept out too, so dead handles don't pile up.
    std::erase_if(Standing(), [&standing](const Ref<GameObject>& r) { return !r || r == &standing; });
    ++standingChanges;
}

std::vector<Vec2> ForestFloor::StandingNear(Vec2 centre, float distance)
{
    std::vector<Vec2> near;
    for (const Ref<GameObject>& r : Standing())
        if (const GameObject* g = r.Get()) {
            const Vec3 p = g->transform().Position();
            if (glm::length(Vec2(p.x, p.z) - centre) < distance) near.emplace_back(p.x, p.z);
        }
    return near;
}

void ForestFloor::Describe(TypeInfo<ForestFloor>&) {}

// Every cell deals from its own place in the world, so the same spot always grows the same thing
// whatever the centre; only the shrinking towards the edge follows the view. What stands keeps
// everything but the flat litter off it, each thing by its own reach, and lies on moss.
void ForestFloor::Scatter(Vec2 centre, float radius, const Ground& ground, Places& out,
                          const std::vector<Vec2>& standing)
{
    for (auto& list : out) list.clear();
    // Written this way round so that NaN is turned away along with zero and negative radii.
    if (!(radius > 0)) return;
    std::vector<Vec2> near;
    // The extra metre covers the widest reach, a fern at its largest (0.5 * 1.3 = 0.65 m), so no
    // point that could block a thing inside the radius is dropped.
    for (const Vec2& s : standing)
        if (glm::length(s - centre) < radius + kClear + 1) near.push_back(s);
    // At radius 12 this is ceil(12 / 0.65) = 19 cells each way, so 39 by 39 are visited.
    const int reach = static_cast<int>(std::ceil(radius / kCell));
    // Floor, not a plain cast, which would merge the cells either side of zero: -0.1 / 0.65
    // belongs to cell -1.
    const int ci = static_cast<int>(std::floor(centre.x / kCell)), ck = static_cast<int>(std::floor(centre.y / kCell));
    for (int k = ck - reach; k <= ck + reach; ++k)
        for (int i = ci - reach; i <= ci + reach; ++i) {
            // One hash for the cell; each later draw mixes in its own constant, so a new draw can
            // be added without disturbing the others.
            const std::uint32_t key = HashGrid(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(k));
            const Vec2 p((static_cast<float>(i) + Unit(key)) * kCell,
                         (static_cast<float>(k) + Unit(key ^ 0x5bd1e995u)) * kCell);
            const float d = glm::length(p - centre);
            if (d > radius) continue;
            float height = 0;
            Vec2 cover(0);
            if (!ground(p, height, cover) || cover.y > 0.3f) continue;  // none on or at the edge of a road
            const float f = std::clamp(cover.x, 0.0f, 1.0f);
            // Open ground is half grass; under the trees the floor fills with ferns, needles and twigs.
            const float chances[KindCount] = {0.5f - 0.2f * f, 0.22f * f, 0.4f * f, 0.01f + 0.05f * f, 0.03f, 0};
            // Takes the chances off the roll in turn. On open ground they sum to 0.54, so about 46
            // cells in 100 stay empty, and a roll of 0.505 passes grass with 0.005 left, which
            // falls to the twig's 0.01. Under full forest they sum to 1.01, so every roll finds a
            // kind. Moss has no chance here; it comes only from the loop over what stands.
            float roll = Unit(key ^ 0x27d4eb2fu);
            int kind = -1;
            for (int n = 0; n < KindCount && kind < 0; ++n)
                if (roll < chances[n]) kind = n;
                else roll -= chances[n];
            if (kind < 0) continue;
            const float grown = 0.7f + 0.6f * Unit(key ^ 0x165667b1u);
            // Uses the grown size without the fade at the edge, so a thing doesn't come and go as
            // the view moves. A fern of size 1.3 must stand 1.25 m off; a thing turned away leaves
            // its cell empty.
            if (const float reach = Reach(static_cast<Kind>(kind)); reach > 0 && Near(near, p, kClear + reach * grown))
                continue;
            // Full size out to 70% of the radius and nothing at its edge: at radius 12, whole to
            // 8.4 m and half at 10.2 m, so things grow in instead of popping up.
            const float fade = 1 - glm::smoothstep(radius * 0.7f, radius, d);
            const float yaw = Unit(key ^ 0x9e3779b9u) * 6.2832f;
            out[static_cast<std::size_t>(kind)].push_back(
                glm::scale(glm::rotate(glm::translate(Mat4(1), Vec3(p.x, height - 0.02f, p.y)), yaw, Vec3(0, 1, 0)),
                           Vec3(grown * fade)));
        }
    // The list reaches past the radius for the clearance test, so points outside it are skipped
    // here. Roads are not tested: a cushion goes there too.
    for (const Vec2& s : near) {
        const float d = glm::length(s - centre);
        float height = 0;
        Vec2 cover(0);
        if (d > radius || !ground(s, height, cover)) continue;
        const std::uint32_t key = PlaceKey(s);
        const float fade = 1 - glm::smoothstep(radius * 0.7f, radius, d);
        const float yaw = Unit(key) * 6.2832f;
        out[Moss].push_back(
            glm::scale(glm::rotate(glm::translate(Mat4(1), Vec3(s.x, height - 0.005f, s.y)), yaw, Vec3(0, 1, 0)),
                       Vec3((0.85f + 0.3f * Unit(key ^ 0x165667b1u)) * fade)));
    }
}

int ForestFloor::InstanceCount() const
{
    int n = 0;
    for (int c : counts) n += c;
    return n;
}

void ForestFloor::FindGround()
{
    grounds.clear();
    // Terrain with cells wider than 2.5 m is left out, so nothing grows where only that lies.
    for (const Ref<TerrainRenderer>& r : TerrainRenderer::Enabled())
        if (const TerrainRenderer* t = r.Get(); t && t->terrainData && t->terrainData->cellSize <= 2.5f)
            grounds.push_back(t->terrainData);
}

void ForestFloor::Build()
{
    Renderer& r = Graphics::renderer();
    for (int kind = 0; kind < KindCount; ++kind) {
        const MeshData mesh = RenderSpace::Mesh(*MeshOf(static_cast<Kind>(kind)));
        meshes[kind] = r.CreateMesh(mesh);
        // Taken from the converted mesh, because the worker uses these bounds with matrices that
        // are in renderer space as well.
        bounds[kind] = mesh.Bounds();
        materials[kind] = r.CreateMaterial(Material{});
        BatchOptions options;
        options.layer = gameObject().layer;
        options.castShadows = false;
        options.chunkSize = kBatchCell;
        // Starts empty and is filled by ApplyNext. A set batches[0] also tells LateUpdate that
        // Build has run.
        batches[kind] = r.CreateBatch(meshes[kind], materials[kind], {}, options);
    }
}

void ForestFloor::LateUpdate()
{
    if (!Graphics::Installed()) return;
    if (!batches[0]) Build();
    // Comes before the camera check, so a finished deal is taken in even in a frame without a
    // view. Waiting zero seconds only polls, and get() leaves the future invalid, which frees the
    // way for the next deal.
    if (applying < KindCount) ApplyNext();
    else if (dealing.valid() && dealing.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        dealt = dealing.get();
        applying = 0;
        ApplyNext();
    }
    CameraComponent* view = CameraComponent::main();
    if (!view) return;
    const Vec3 eye = view->transform().Position();
    const float radius = std::max(GraphicsQuality::coverDistance, 0.0f);
    // Only movement across the ground counts, not height. dealtAt starts far away, so the first
    // view asks for a deal.
    bool deal = glm::length(Vec2(eye.x - dealtAt.x, eye.z - dealtAt.z)) > kMove || radius != dealtRadius || dealAgain;
    if (TerrainRenderer::Changes() != groundsSeen) {
        groundsSeen = TerrainRenderer::Changes();
        FindGround();
        deal = true;
    }
    if (standingChanges != standingSeen) {
        standingSeen = standingChanges;
        deal = true;
    }
    if (!deal) return;
    // The seen counters are already up to date here, so without dealAgain the change would be
    // forgotten.
    if (dealing.valid() || applying < KindCount) {  // one at a time: this one follows when that is in
        dealAgain = true;
        return;
    }
    dealAgain = false;
    dealtAt = eye;
    dealtRadius = radius;
    // Positions are read now, on the main thread; the worker gets plain points and never touches a
    // GameObject.
    std::vector<Vec2> standing = StandingNear(Vec2(eye.x, eye.z), radius + kClear + 1);
    // The worker reads the heights through its own handles, so a piece going meanwhile cannot pull
    // the ground from under it.
    dealing = Background::Run([grounds = grounds, standing = std::move(standing), bounds = bounds,
                               centre = Vec2(eye.x, eye.z), radius] {
        // The first piece of ground that holds the point answers, borders included; where none
        // does, the cell stays empty.
        const Ground ground = [&grounds](Vec2 p, float& height, Vec2& cover) {
            for (const std::shared_ptr<TerrainData>& t : grounds) {
                const Vec3 size = t->Size();
                if (p.x < t->origin.x || p.y < t->origin.z || p.x > t->origin.x + size.x || p.y > t->origin.z + size.z)
                    continue;
                height = t->HeightAt(p.x, p.y);
                cover = t->CoverAt(p.x, p.y);
                return true;
            }
            return false;
        };
        Places places;
        Scatter(centre, radius, ground, places, standing);
        // In renderer space, in the order of the batches' cells and with the cells made, so that the
        // frame that takes a kind in only moves it.
        Deal deal;
        for (int kind = 0; kind < KindCount; ++kind) {
            Prepared& prepared = deal[static_cast<std::size_t>(kind)];
            prepared.copies = std::move(places[static_cast<std::size_t>(kind)]);
            // Must come before the sort, which works in renderer space. The cell size is the one
            // Build gave the batches as chunkSize.
            for (Mat4& m : prepared.copies) m = RenderSpace::Matrix(m);
            prepared.runs = RenderMath::SortIntoCells(prepared.copies, bounds[kind], kBatchCell);
        }
        return deal;
    });
}

// A kind a frame, so that taking in a deal costs no frame much.
void ForestFloor::ApplyNext()
{
    if (applying >= KindCount) return;
    const int kind = applying++;
    Prepared& prepared = dealt[static_cast<std::size_t>(kind)];
    Renderer& r = Graphics::renderer();
    // Counted before the copies are moved out, and stored only if the renderer takes them;
    // otherwise the old count stands.
    const auto count = static_cast<int>(prepared.copies.size());
    if (r.SetBatchCells(batches[kind], std::move(prepared.copies), std::move(prepared.runs))) counts[kind] = count;
    // Undoes the hiding done in OnDisable.
    r.SetBatchVisible(batches[kind], true);
    prepared = {};
}

void ForestFloor::OnDisable()
{
    if (Graphics::Installed())
        for (BatchId b : batches)
            if (b) Graphics::renderer().SetBatchVisible(b, false);
    // Puts the last deal out of range, so the next LateUpdate with a view asks for a new one.
    dealtAt = Vec3(1e9f);
}

void ForestFloor::OnDestroy() { Release(); }

void ForestFloor::Release()
{
    if (Graphics::Installed())
        for (int kind = 0; kind < KindCount; ++kind) {
            // The batch goes before the mesh and material it was made from.
            if (batches[kind]) Graphics::renderer().DestroyBatch(batches[kind]);
            if (meshes[kind]) Graphics::renderer().DestroyMesh(meshes[kind]);
            if (materials[kind]) Graphics::renderer().DestroyMaterial(materials[kind]);
        }
    // Cleared even without graphics, so no stale id is used again; an empty batches[0] makes a
    // later LateUpdate build anew.
    batches = {};
    meshes = {};
    materials = {};
    counts = {};
}
