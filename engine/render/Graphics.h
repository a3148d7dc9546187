#pragma once
// The drawing service of the world: owns the renderer, and once a frame, after every update, hands it
// the state of every camera, light, mesh renderer, terrain, forest batch, particle system, the scene's render settings
// and the quality settings, then renders the frame. Install() after Engine::Init(): the app passes a
// GlRenderer for its window, tests and headless runs a NullRenderer.
//
// Components make their renderer entries lazily, at the first push or the first query that needs
// them, so objects made before Install() still draw.

#include "engine/core/Object.h"
#include "engine/render/Image.h"
#include "engine/render/MeshData.h"
#include "engine/render/Renderer.h"

#include <memory>
#include <string>
#include <vector>

class CameraComponent;
class DrawnEntry;
class ForestBatch;
class Light;
class MeshRenderer;
class ParticleSystem;
class PostProcessVolume;
class RenderSettings;

class Graphics {
public:
    // null: a NullRenderer. Again: nothing; the first renderer stays (a warning if another was given).
    static void Install(std::unique_ptr<Renderer> renderer);
    static bool Installed();      // since Install, until Engine::Shutdown
    static Renderer& renderer();  // the installed one; before Install an error and a detached null one
    static void SetScreenSize(int width, int height);  // drawable pixels, for the app on resize
    static int ScreenWidth();
    static int ScreenHeight();

    static void Sync();                               // pushes every component's state to the renderer
    static void Render();                             // Sync() then draws the frame; what the Render system runs
    static bool Screenshot(const std::string& path);  // the last frame as PNG
    static bool ReadPixels(Image& out);

private:
    friend class CameraComponent;
    friend class DrawnEntry;
    friend class ForestBatch;
    friend struct GraphicsQuality;
    friend class Light;
    friend class MeshRenderer;
    friend class ParticleSystem;
    friend class PostProcessVolume;
    friend class RenderSettings;

    // meshes and materials shared by every component that draws the same one
    static MeshId AcquireMesh(const std::shared_ptr<const MeshData>& local);  // none when malformed
    // The same, with local already turned into renderer space (RenderSpace::Mesh) by the caller,
    // off the main thread; taken from when the mesh is new to the renderer.
    static MeshId AcquireMesh(const std::shared_ptr<const MeshData>& local, MeshData* inRendererSpace);
    static void ReleaseMesh(MeshId id);
    static MaterialId AcquireMaterial(const Material& material);
    static void ReleaseMaterial(MaterialId id);

    static void Add(CameraComponent* c);
    static void Remove(CameraComponent* c);
    static void Add(Light* l);
    static void Remove(Light* l);
    static void Add(MeshRenderer* r);
    static void Remove(MeshRenderer* r);
    static void Add(ForestBatch* b);
    static void Remove(ForestBatch* b);
    static void Add(ParticleSystem* p);
    static void Remove(ParticleSystem* p);
    static void Add(PostProcessVolume* v);
    static void Remove(PostProcessVolume* v);
    static void Add(RenderSettings* s);
    static void Remove(RenderSettings* s);
    static void SyncCameras();  // what projection and visibility queries need first
    static const std::vector<Ref<CameraComponent>>& Cameras();
};

void RegisterRenderComponents();  // every drawing component, meshes and skies named in data
