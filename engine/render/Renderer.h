#pragma once
// The render server: meshes, textures, materials, mesh renderers, instanced batches, cameras, the sun,
// sky, fog, quality and the 2D overlay, all behind plain handles, drawn by one RenderFrame() call.
// GlRenderer draws; NullRenderer keeps the same state, projects, culls and counts, and draws nothing.
//
// Bad input (malformed meshes, unknown handles, out-of-range settings) logs one error and leaves
// the state as it was; no call crashes on it.

#include "engine/render/FramePlan.h"
#include "engine/render/Image.h"
#include "engine/render/MeshData.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Streaks.h"

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

struct Frustum;

class Renderer {
public:
    virtual ~Renderer() = default;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    virtual const char* BackendName() const = 0;  // "gl" or "null"

    // meshes, textures, materials
    MeshId CreateMesh(const MeshData& data);  // none, with an error, when malformed
    MeshId CreateMesh(MeshData&& data);       // the same, keeping the data without a copy
    bool UpdateMesh(MeshId id, const MeshData& data);
    void DestroyMesh(MeshId id);  // renderers and batches using it stop drawing
    const MeshData* GetMesh(MeshId id) const;
    TextureId CreateTexture(int width, int height, std::span<const std::uint8_t> rgba,
                            bool smooth = true);  // rows top first
    bool UpdateTexture(TextureId id, int width, int height, std::span<const std::uint8_t> rgba);
    void DestroyTexture(TextureId id);
    MaterialId CreateMaterial(const Material& material);
    bool SetMaterial(MaterialId id, const Material& material);
    const Material* GetMaterial(MaterialId id) const;
    void DestroyMaterial(MaterialId id);
    TextureId GroundTexture() const { return groundTexture; }  // made with the first ground material
    std::size_t TextureBytes() const;                          // every texture as the GPU holds it, mip levels included

    // single mesh renderers
    MeshRendererId CreateMeshRenderer(MeshId mesh, MaterialId material, const Mat4& world = Mat4(1));
    void SetWorldMatrix(MeshRendererId id, const Mat4& world);  // pushed by the owner whenever it moves
    void SetVisible(MeshRendererId id, bool visible);
    void SetLayer(MeshRendererId id, int layer);  // 0..31
    void SetCastShadows(MeshRendererId id, bool cast);
    void SetMeshRendererMaterial(MeshRendererId id, MaterialId material);
    Aabb WorldBounds(MeshRendererId id) const;
    bool IsVisibleToCamera(MeshRendererId id, CameraId camera) const;  // shown, on the camera's mask, in its frustum
    bool IsVisibleToAnyCamera(MeshRendererId id) const;
    void DestroyMeshRenderer(MeshRendererId id);

    // instanced batches: one draw per pass for all their visible instances
    BatchId CreateBatch(MeshId mesh, MaterialId material, std::span<const Mat4> instances,
                        const BatchOptions& options = {});
    bool SetBatchInstances(BatchId id, std::span<const Mat4> instances);
    // Takes copies a worker put in cell order with RenderMath::SortIntoCells, and their runs, as they
    // are: a move, whatever their number. Refused (and the batch kept) unless the runs cover the copies
    // once, in order, and each starts and ends in one cell of the batch, later than the one before.
    bool SetBatchCells(BatchId id, std::vector<Mat4>&& instances, std::vector<BatchCellRun>&& runs);
    void SetBatchVisible(BatchId id, bool visible);
    int BatchInstanceCount(BatchId id) const;
    int BatchChunkCount(BatchId id) const;
    void DestroyBatch(BatchId id);

    // falling streaks (rain): laid out by the GPU from the field's numbers, nothing built per frame
    StreaksId CreateStreaks(const StreakField& field);        // none, with an error, when out of range
    bool SetStreaks(StreaksId id, const StreakField& field);  // each frame: the time and the box's centre
    const StreakField* GetStreaks(StreaksId id) const;
    void DestroyStreaks(StreaksId id);

    // cameras
    CameraId CreateCamera(const Camera& camera = {});
    bool SetCamera(CameraId id, const Camera& camera);
    const Camera* GetCamera(CameraId id) const;
    void DestroyCamera(CameraId id);
    Rect PixelRect(CameraId id) const;  // its viewport in output pixels
    int PixelWidth(CameraId id) const;
    int PixelHeight(CameraId id) const;
    Vec3 WorldToScreen(CameraId id, Vec3 world) const;   // output pixels from the bottom-left; z depth, negative behind
    Vec3 ScreenToWorld(CameraId id, Vec3 screen) const;  // screen.z is the depth in front of the camera
    Mat4 ViewProjection(CameraId id) const;

    // sun and environment
    LightId CreateLight(const DirectionalLight& light = {});
    bool SetLight(LightId id, const DirectionalLight& light);
    const DirectionalLight* GetLight(LightId id) const;
    void DestroyLight(LightId id);
    void SetAmbient(const Ambient& ambient);
    const Ambient& GetAmbient() const { return ambient; }
    void SetSky(const Sky& sky);
    const Sky& GetSky() const { return sky; }
    void RefreshAmbientFromSky();  // ambient taken from the current sky's colours
    bool SetFog(const Fog& fog);
    const Fog& GetFog() const { return fog; }
    bool SetQuality(const QualitySettings& quality);
    const QualitySettings& GetQuality() const { return quality; }
    void SetPostProcess(const PostProcess& post);
    const PostProcess& GetPostProcess() const { return post; }

    // 2D overlay, drawn over every camera in the order given; cleared by each RenderFrame
    void DrawQuad2D(Rect rect, Rect uvRect, TextureId texture,
                    Color colour);  // pixels from the bottom-left; uv (0,0) top-left
    void DrawQuad2D(Rect rect, Rect uvRect, TextureId texture, Color colour,
                    Rect clip);  // cut to clip, whatever SetClip2D says
    void DrawQuad2D(Rect rect, Rect uvRect, TextureId texture, Color colour, Rect clip, float rotation,
                    Vec2 pivot);  // turned clockwise (radians) about pivot; dropped only when wholly outside clip
    void SetClip2D(Rect clip);    // later quads are cut to it
    void ResetClip2D();           // later quads are cut to the output only

    // the frame
    bool SetOutputSize(int width, int height);  // pixels of the drawable surface
    int OutputWidth() const { return outputWidth; }
    int OutputHeight() const { return outputHeight; }
    void RenderFrame();
    const FrameStats& Stats() const { return stats; }  // of the last frame
    int FrameCount() const { return frames; }
    bool ReadPixels(Image& out);               // the last frame, overlay included
    bool Screenshot(const std::string& path);  // the last frame as PNG

protected:
    Renderer();

    // Entries of one kind by handle. Handles come from one counter for every kind, so the shared
    // index (id to place) is one flat array; each kind's entries sit packed in their own array.
    template <typename T>
    class Table {
    public:
        struct Item {
            std::uint32_t id;
            T value;
        };
        explicit Table(std::vector<std::uint32_t>& index) : index(index) {}
        T* Find(std::uint32_t id)
        {
            const std::uint32_t at = id < index.size() ? index[id] : 0;
            return at && at <= items.size() && items[at - 1].id == id ? &items[at - 1].value : nullptr;
        }
        const T* Find(std::uint32_t id) const { return const_cast<Table*>(this)->Find(id); }
        T& Add(std::uint32_t id, T value)
        {
            if (index.size() <= id) index.resize(std::size_t(id) + 1 + index.size() / 2, 0);
            items.push_back({id, std::move(value)});
            index[id] = std::uint32_t(items.size());
            return items.back().value;
        }
        bool Erase(std::uint32_t id)
        {
            if (!Find(id)) return false;
            const std::uint32_t at = index[id];
            if (at != items.size()) {
                items[at - 1] = std::move(items.back());
                index[items[at - 1].id] = at;
            }
            items.pop_back();
            index[id] = 0;
            return true;
        }
        std::vector<Item> items;

    private:
        std::vector<std::uint32_t>& index;
    };

    struct MeshEntry {
        MeshData data;
        Aabb bounds;
        std::uint32_t version = 1;
    };
    struct TextureEntry {
        int width = 0, height = 0;
        std::vector<std::uint8_t> rgba;
        bool smooth = true;
        std::uint32_t version = 1;
        bool tiling = false;  // repeats and is mip-mapped (the ground's detail)
    };
    using BatchChunk = BatchCellRun;
    struct BatchEntry {
        MeshId mesh;
        MaterialId material;
        BatchOptions options;
        bool visible = true;
        std::vector<Mat4> instances;  // sorted by chunk so each chunk is one run
        std::vector<BatchChunk> chunks;
        Aabb bounds;      // of every chunk, so that a batch wholly out of sight or too small is passed over at once
        float reach = 0;  // the largest chunk's
        std::uint32_t builtForMesh = 0;  // mesh version the chunk bounds were built for
        std::uint32_t version = 1;       // bumped when the instances change
    };

    const MeshEntry* FindMesh(MeshId id) const;
    const TextureEntry* FindTexture(TextureId id) const;
    const BatchEntry* FindBatch(BatchId id) const;

private:
    // backend hooks
    virtual void BeginFrame() {}                   // before the plan: a chance to follow the drawable's size
    virtual void Draw(const FramePlan& plan) = 0;  // carry out the frame
    virtual bool ReadFrame(Image& out) = 0;        // the last frame drawn
    virtual void Released(MeshId) {}
    virtual void Released(TextureId) {}
    virtual void Released(BatchId) {}

    struct MeshRendererEntry {
        MeshId mesh;
        MaterialId material;
        Mat4 world{1};
        bool visible = true;
        bool castShadows = true;
        int layer = 0;
        // Kept while the matrix and the mesh stay as they are, so a static renderer is not re-bounded.
        Aabb bounds;
        std::uint32_t boundsForMesh = 0;  // mesh version the bounds were taken for; 0: to be taken
        int cell = -1;                    // in cells
    };
    // Mesh renderers grouped by where their bounds' centre falls on the ground, so a cell out of view
    // rules out all of its renderers with one test. Its bounds hold every member's.
    struct Cell {
        long x = 0, z = 0;
        Aabb bounds;
        bool stale = false;  // a member came, went, moved or changed its mesh
        std::vector<std::uint32_t> members;
    };
    static constexpr float kCellSize = 32;

    MeshRendererEntry* FindRenderer(MeshRendererId id, const char* what);  // logs when missing
    void BuildPlan(FramePlan& plan);
    void PlanShadows(FramePlan& plan);
    void PlanOverlay(FramePlan& plan);
    void QueueQuad(Rect rect, Rect uvRect, TextureId texture, Color colour, Rect clip, float rotation = 0,
                   Vec2 pivot = Vec2(0));  // clip with negative size: none
    void BuildChunks(BatchEntry& batch, const MeshEntry& mesh);
    static void Gather(BatchEntry& batch);  // the batch's bounds and reach from its chunks
    bool DrawableMaterial(MaterialId id) const;
    Aabb BoundsOf(const MeshRendererEntry& r) const;     // cached when still right
    void Touch(std::uint32_t id, MeshRendererEntry& r);  // its bounds and cell to be taken again
    void RefreshCells();
    void LeaveCell(std::uint32_t id, MeshRendererEntry& r);
    template <typename Emit>
    void Collect(const Frustum& frustum, Vec3 eye, std::uint32_t mask, bool shadowPass, FramePlan& plan, Emit emit);
    std::vector<std::int8_t> chunkLevels;  // scratch of Collect: each cell's level of detail, -1 out of sight
    const Camera* CameraOrWarn(CameraId id, const char* what) const;
    static bool ValidCamera(const Camera& camera, std::string* why);

    std::uint32_t nextId = 1;
    std::vector<std::uint32_t> slots;  // every kind's handle to its place in its table
    Table<MeshEntry> meshes{slots};
    Table<TextureEntry> textures{slots};
    TextureId groundTexture;
    void MakeGroundTexture();
    Table<Material> materials{slots};
    Table<MeshRendererEntry> meshRenderers{slots};
    Table<BatchEntry> batches{slots};
    Table<StreakField> streaks{slots};
    Table<Camera> cameras{slots};
    Table<DirectionalLight> lights{slots};
    std::vector<Cell> cells;
    std::unordered_map<std::uint64_t, int> cellAt;  // ground cell to its place in cells
    std::vector<std::uint32_t> touched;             // renderers to re-bound and re-home before the next plan
    bool meshesChanged = false;                     // a mesh was updated: renderers drawing it re-bound
    Ambient ambient;
    Sky sky;
    Fog fog;
    QualitySettings quality;
    PostProcess post;
    std::vector<Quad2D> pendingQuads;
    Rect clip2D{-1, -1, -1, -1};  // negative size: no clip
    std::set<std::uint32_t> warnedTextures;
    int outputWidth = 1280;
    int outputHeight = 720;
    FrameStats stats;
    FramePlan plan;  // reused between frames to keep its storage
    int frames = 0;
};
