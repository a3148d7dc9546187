#pragma once
// Draws one mesh where its object is, with one material. Follows its transform every frame, hides
// while disabled or inactive and goes with its object.

#include "engine/core/Behaviour.h"
#include "engine/render/DrawnEntry.h"
#include "engine/render/MeshAsset.h"

class MeshRenderer : public Behaviour {
public:
    MeshAsset mesh;  // a procedural mesh described in data
    Material material;
    bool castShadows = true;

    static void Describe(TypeInfo<MeshRenderer>& t);
    bool isVisible();                                 // shown, and inside the view of some enabled camera now
    MeshRendererId Id() const { return entry.Id(); }  // in Graphics::renderer(); none before the first push

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    virtual std::shared_ptr<const MeshData> MeshToDraw() { return mesh.data; }  // object-local
    // True while the mesh to draw is still being made off the main thread; finish: wait for it.
    virtual bool MeshPending(bool finish)
    {
        (void)finish;
        return false;
    }
    // MeshToDraw's mesh already in renderer space, when it was made beside it; handed over once.
    virtual std::shared_ptr<MeshData> TakeMeshInRendererSpace() { return nullptr; }

private:
    friend class Graphics;
    void Sync();
    void Release();

    DrawnEntry entry;
    MeshId meshId;
    std::shared_ptr<const MeshData> drawn;
};
