/*
 * Keeps the world's one renderer, the lists of live drawing components, and the meshes and
 * materials they share. Components enter and leave the lists through Add and Remove; once a frame
 * Render runs Sync, which pushes changed quality and post settings and then syncs the components,
 * and only then draws. Meshes and materials are counted by user, so the renderer's copy is
 * destroyed when the last Release call matches the last Acquire. All of it lives in one State,
 * which the shutdown system replaces with an empty one.
 */
#include "engine/render/Graphics.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ServiceState.h"
#include "engine/render/CameraComponent.h"
#include "engine/render/ForestBatch.h"
#include "engine/render/GraphicsQuality.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSpace.h"
#include "engine/render/SkyMaterial.h"
#include "engine/render/TerrainRenderer.h"

#include <cmath>
#include <map>
#include <tuple>

namespace {

// One entry per distinct MeshData object; users counts AcquireMesh calls not yet matched by
// ReleaseMesh.
struct SharedMesh {
    std::shared_ptr<const MeshData> source;  // kept so its address is not reused while drawn
    MeshId id;
    int users = 0;
};

struct SharedMaterial {
    MaterialId id;
    int users = 0;
};

// Two materials share a renderer entry when these values are all equal. A field left out of the
// tuple would not tell materials apart, so a new Material field that affects drawing belongs here
// too.
auto MaterialKey(const Material& m)
{
    return std::make_tuple(m.colour.r, m.colour.g, m.colour.b, m.colour.a, m.texture.value, m.lit, m.vertexColour,
                           m.alphaBlend, m.doubleSided, m.receiveShadows, m.ground);
}
using MaterialKeyT = decltype(MaterialKey(Material{}));

// meshes and meshById are two directions of one table, as are materials and materialById: both
// sides gain and lose an entry together, so a release can find its entry from the id alone.
struct State {
    std::unique_ptr<Renderer> renderer;
    ComponentList<CameraComponent> cameras;  // enabled, on active objects
    ComponentList<Light> lights;
    ComponentList<MeshRenderer> meshRenderers;
    ComponentList<ForestBatch> forests;
    ComponentList<ParticleSystem> particles;
    ComponentList<PostProcessVolume> volumes;
    ComponentList<RenderSettings> settings;  // the last one rules
    std::map<const MeshData*, SharedMesh> meshes;
    std::map<std::uint32_t, const MeshData*> meshById;
    std::map<MaterialKeyT, SharedMaterial> materials;
    std::map<std::uint32_t, MaterialKeyT> materialById;
    QualitySettings quality;
    // False until the first push, so the renderer gets the settings once even if they equal the
    // defaults stored in quality.
    bool qualityPushed = false;
    PostProcess post;
    bool postPushed = false;
};

constexpr auto& S = ServiceState<State>;

// Decides whether Sync pushes at all: a setting missing from this comparison would not reach the
// renderer when it alone changes.
bool SameQuality(const QualitySettings& a, const QualitySettings& b)
{
    return a.antiAliasing == b.antiAliasing && a.shadows == b.shadows && a.shadowResolution == b.shadowResolution &&
           a.shadowDistance == b.shadowDistance && a.detailDistance == b.detailDistance &&
           a.smallestDrawn == b.smallestDrawn;
}

bool SamePost(const PostProcess& a, const PostProcess& b)
{
    return a.enabled == b.enabled && a.contrast == b.contrast && a.saturation == b.saturation && a.tint.r == b.tint.r &&
           a.tint.g == b.tint.g && a.tint.b == b.tint.b && a.tint.a == b.tint.a && a.vignette == b.vignette;
}

}  // namespace

void Graphics::Install(std::unique_ptr<Renderer> renderer)
{
    // Returning here also keeps the systems and the intake below from being added a second time.
    if (Installed()) {
        if (renderer)
            Log::Warning("Graphics: already installed; keeping the " + std::string(S().renderer->BackendName()) +
                         " renderer and dropping the " + std::string(renderer->BackendName()) + " one");
        return;
    }
    if (!renderer) renderer = std::make_unique<NullRenderer>();
    S().renderer = std::move(renderer);
    Engine::AddSystem(
        EnginePhase::Render, [] { Render(); }, SystemOrder::Drawing);
    // Meshes still being made on workers for objects that woke in a loading scene.
    Engine::AddIntake([](double ms) {
        // There is no early exit, so every renderer is asked on each pass, even after one has said
        // it is waiting. An infinite budget is passed on as true, a finite one as false.
        bool waiting = false;
        for (const Ref<MeshRenderer>& r : S().meshRenderers)
            if (r && r->MeshPending(std::isinf(ms))) waiting = true;
        return !waiting;
    });
    // Objects are gone by now, so every entry they made has been handed back.
    Engine::AddSystem(EnginePhase::Shutdown, [] { S() = State{}; });
}

bool Graphics::Installed() { return S().renderer != nullptr; }

Renderer& Graphics::renderer()
{
    if (!Installed()) {
        Log::BeforeInstall("Graphics", "the renderer used", "using a null renderer that belongs to no world");
        // Made at the first such call and kept until the process ends, so callers get a valid
        // reference and need no null check.
        static NullRenderer detached;
        return detached;
    }
    return *S().renderer;
}

void Graphics::SetScreenSize(int width, int height) { renderer().SetOutputSize(width, height); }
int Graphics::ScreenWidth() { return renderer().OutputWidth(); }
int Graphics::ScreenHeight() { return renderer().OutputHeight(); }

// Sync never runs game code, so a list cannot change under its walk.
void Graphics::SyncCameras()
{
    for (const Ref<CameraComponent>& c : S().cameras)
        if (c) c->Sync();
}

const std::vector<Ref<CameraComponent>>& Graphics::Cameras() { return S().cameras.Items(); }

void Graphics::Sync()
{
    State& s = S();
    Renderer& r = renderer();
    const QualitySettings q = GraphicsQuality::Settings();
    // Compared with what was last asked for, not with what the renderer accepted, so a refused
    // preset is not sent again each frame.
    if (!s.qualityPushed || !SameQuality(q, s.quality)) {
        r.SetQuality(q);  // a refused preset is logged once and keeps the last one
        s.quality = q;
        s.qualityPushed = true;
    }
    if (RenderSettings* rs = RenderSettings::current()) rs->Sync();
    PostProcess post;  // disabled unless a volume is live
    // The first live volume in the list wins, unlike RenderSettings, where the last does. With
    // none left, post stays at its default, differs from the stored one and is pushed once to
    // switch the effect off.
    for (const Ref<PostProcessVolume>& v : s.volumes)
        if (PostProcessVolume* p = v.Get()) {
            post = {true, p->contrast, p->saturation, p->tint, p->vignette};
            break;
        }
    if (!s.postPushed || !SamePost(post, s.post)) {
        r.SetPostProcess(post);
        s.post = post;
        s.postPushed = true;
    }
    // Generic because each list holds another component type; a Ref whose component is gone tests
    // false and is skipped.
    const auto syncAll = [](auto& list) {
        for (const auto& c : list)
            if (c) c->Sync();
    };
    syncAll(s.cameras);
    syncAll(s.lights);
    syncAll(s.meshRenderers);
    syncAll(s.forests);
    syncAll(s.particles);
}

void Graphics::Render()
{
    Sync();
    renderer().RenderFrame();
}

bool Graphics::Screenshot(const std::string& path) { return renderer().Screenshot(path); }
bool Graphics::ReadPixels(Image& out) { return renderer().ReadPixels(out); }

MeshId Graphics::AcquireMesh(const std::shared_ptr<const MeshData>& local) { return AcquireMesh(local, nullptr); }

// Sharing goes by the address of the MeshData, not its content: two equal meshes held in separate
// objects get two entries. inRendererSpace is moved from only when the mesh is new, and left alone
// otherwise.
MeshId Graphics::AcquireMesh(const std::shared_ptr<const MeshData>& local, MeshData* inRendererSpace)
{
    State& s = S();
    if (!local) return {};
    // operator[] adds an empty entry for an unknown mesh, and its missing id marks it as new. That
    // is why a failed CreateMesh must erase it again; m dangles after that.
    SharedMesh& m = s.meshes[local.get()];
    if (!m.id) {
        m.id = renderer().CreateMesh(inRendererSpace ? std::move(*inRendererSpace) : RenderSpace::Mesh(*local));
        if (!m.id) {
            s.meshes.erase(local.get());
            return {};
        }
        m.source = local;
        s.meshById[m.id.value] = local.get();
    }
    // Three users of one mesh bring this to 3; two releases leave 1, and the third destroys the
    // renderer's copy.
    ++m.users;
    return m.id;
}

void Graphics::ReleaseMesh(MeshId id)
{
    State& s = S();
    auto it = s.meshById.find(id.value);
    // An id not in the table, the empty one included, is ignored.
    if (it == s.meshById.end()) return;
    auto m = s.meshes.find(it->second);
    if (--m->second.users > 0) return;
    // Asks the State directly rather than renderer(), which would log an error and hand back the
    // detached renderer when none is installed.
    if (s.renderer) s.renderer->DestroyMesh(id);
    // This drops the hold on the source and may free it, so the raw pointer in meshById must not
    // be followed afterwards; that entry is erased by iterator.
    s.meshes.erase(m);
    s.meshById.erase(it);
}

MaterialId Graphics::AcquireMaterial(const Material& material)
{
    State& s = S();
    const MaterialKeyT key = MaterialKey(material);
    SharedMaterial& m = s.materials[key];
    if (!m.id) {
        m.id = renderer().CreateMaterial(material);
        // The key is a copy of the values, so the entry is still found if the caller changes its
        // Material later.
        s.materialById[m.id.value] = key;
    }
    ++m.users;
    return m.id;
}

void Graphics::ReleaseMaterial(MaterialId id)
{
    State& s = S();
    auto it = s.materialById.find(id.value);
    if (it == s.materialById.end()) return;
    auto m = s.materials.find(it->second);
    if (--m->second.users > 0) return;
    if (s.renderer) s.renderer->DestroyMaterial(id);
    s.materials.erase(m);
    s.materialById.erase(it);
}

void Graphics::Add(CameraComponent* c) { S().cameras.Add(c); }
void Graphics::Remove(CameraComponent* c) { S().cameras.Remove(c); }
void Graphics::Add(Light* l) { S().lights.Add(l); }
void Graphics::Remove(Light* l) { S().lights.Remove(l); }
void Graphics::Add(MeshRenderer* r) { S().meshRenderers.Add(r); }
void Graphics::Remove(MeshRenderer* r) { S().meshRenderers.Remove(r); }
void Graphics::Add(ForestBatch* b) { S().forests.Add(b); }
void Graphics::Remove(ForestBatch* b) { S().forests.Remove(b); }
void Graphics::Add(ParticleSystem* p) { S().particles.Add(p); }
void Graphics::Remove(ParticleSystem* p) { S().particles.Remove(p); }
void Graphics::Add(PostProcessVolume* v) { S().volumes.Add(v); }
void Graphics::Remove(PostProcessVolume* v) { S().volumes.Remove(v); }
// Walks from the back and skips dead Refs: with three entries and the last one gone, the second
// rules. Null when none is live.
RenderSettings* RenderSettings::current()
{
    const auto& list = S().settings;
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (RenderSettings* rs = it->Get()) return rs;
    return nullptr;
}

void Graphics::Add(RenderSettings* rs) { S().settings.Add(rs); }
void Graphics::Remove(RenderSettings* rs) { S().settings.Remove(rs); }

void RegisterRenderComponents()
{
    // Named by hand because data calls it "Camera", not by its class name.
    Registry::Register<CameraComponent>("Camera");
    MF_REGISTER(Light);
    MF_REGISTER(MeshRenderer);
    MF_REGISTER(TerrainRenderer);
    MF_REGISTER(ForestBatch);
    MF_REGISTER(ParticleSystem);
    MF_REGISTER(RenderSettings);
    MF_REGISTER(PostProcessVolume);
    SkyMaterial::RegisterAssetLoader();
    TerrainData::RegisterAssetLoader();
}
