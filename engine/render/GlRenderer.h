/*
 * Turns a FramePlan into GL calls while keeping GPU-side meshes, textures and instance batches in
 * maps between frames. Create is the way in, since the constructor and Init are private. Draw
 * receives the plan, and the shadow, camera, post and overlay helpers take the same plan while
 * sharing the programs, targets and bound-state fields held here. The stored names belong to the
 * window's GL context, so that context must be current whenever they are used or deleted.
 */
#pragma once
// The renderer that draws, through OpenGL ES 3.0 or GL 3.3 core on the window's context: shadow map,
// cameras with sky, instanced batches, blending, multisampling, post-processing, then the 2D overlay.

#include "engine/render/Renderer.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class Window;

class GlRenderer : public Renderer {
public:
    static std::unique_ptr<GlRenderer> Create(Window& window, std::string* error);  // null with the reason
    ~GlRenderer() override;

    const char* BackendName() const override { return "gl"; }
    int IssuedDrawCalls() const { return issuedDraws; }  // GL draw calls made by the last frame
    int MaxSamples() const { return maxSamples; }

private:
    explicit GlRenderer(Window& window);
    bool Init(std::string* error);

    // These overrides are private, so a caller holding a GlRenderer cannot call them directly and
    // has to go through the Renderer interface.
    void BeginFrame() override;
    void Draw(const FramePlan& plan) override;
    bool ReadFrame(Image& out) override;
    void Released(MeshId id) override;
    void Released(TextureId id) override;
    void Released(BatchId id) override;

    // Zero means no GL object, so a fresh entry owns nothing. There is no destructor: erasing an
    // entry from its map frees no GPU memory, and the names must be deleted first.
    struct GpuMesh {
        unsigned vao = 0, vbo = 0, ibo = 0;
        int indexCount = 0;
        std::uint32_t version = 0;
        bool faceted = false;
    };
    struct GpuTexture {
        unsigned texture = 0;
        std::uint32_t version = 0;
    };
    struct GpuBatch {
        unsigned vbo = 0;
        std::uint32_t version = 0;
    };
    struct Program {
        unsigned id = 0;
        std::map<std::string, int> uniforms;
        // Being const, this cannot add to uniforms; a name missing from the map stays missing
        // after the call.
        int U(const char* name) const;
    };
    struct Target {
        unsigned fbo = 0, colourTexture = 0, colourBuffer = 0, depthBuffer = 0;
    };

    const GpuMesh* MeshFor(MeshId id);
    unsigned TextureFor(TextureId id);
    void PrepareTargets(const FramePlan& plan);
    void PrepareShadowMap(int resolution);
    void DrawShadows(const FramePlan& plan);
    void DrawCamera(const FramePlan& plan, const CameraPass& pass);
    void DrawItems(const FramePlan& plan, const std::vector<DrawItem>& items, bool shadowPass);
    void DrawStreaks(const FramePlan& plan, const DrawItem& item);
    void BindInstances(const FramePlan& plan, const DrawItem& item);
    void DrawPost(const FramePlan& plan);
    void DrawOverlay(const FramePlan& plan);
    void DeleteTarget(Target& target);
    bool BuildProgram(Program& program, const char* vertex, const char* fragment, std::string* error,
                      const char* defines = "");

    // Held by reference, so the window must outlive the renderer.
    Window& window;
    bool gles = true;
    int maxSamples = 0;
    int issuedDraws = 0;
    bool reportedGlError = false;

    Program meshProgram, facetedProgram, streakProgram, shadowProgram, skyProgram, postProgram, overlayProgram;
    std::map<std::uint32_t, GpuMesh> gpuMeshes;
    std::map<std::uint32_t, GpuTexture> gpuTextures;
    std::map<std::uint32_t, GpuBatch> gpuBatches;
    unsigned whiteTexture = 0;
    unsigned emptyVao = 0;
    unsigned streamBuffer = 0;  // instance matrices gathered from several ranges
    unsigned overlayVao = 0, overlayVbo = 0, overlayIbo = 0;
    std::vector<Mat4> gathered;
    std::vector<float> overlayVertices;

    Target finalTarget, sceneTarget, msaaTarget;
    // The sample count starts at -1, which no real count equals, so even a first request for 0
    // samples differs from it.
    int targetWidth = 0, targetHeight = 0, targetSamples = -1;
    bool targetPost = false;
    unsigned shadowFbo = 0, shadowTexture = 0;
    int shadowResolution = 0;
    Mat4 shadowMatrix{1};
    float shadowTexelWorld = 0;
    bool haveFrame = false;

    // material state between draws, so repeated materials do not reset their uniforms
    std::uint32_t boundMaterial = 0;
    std::uint32_t boundMesh = 0;
    // Borrowed, not owned: it must not be followed once the pass it points to is gone.
    const CameraPass* currentPass = nullptr;
    bool usingFaceted = false;
};
