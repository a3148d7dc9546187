/*
 * Draws the UI's quads through the renderer, uploading a picture when its id is first seen and
 * reusing the texture after that. Install adds Draw to the Render phase, where it reads the list
 * UiSystem built, so that build has to come first. The texture map and the installed flag are
 * shared state, and the Shutdown hook resets both so that Install can run again with the next
 * world.
 */
#include "engine/ui/UiOverlay.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Graphics.h"
#include "engine/ui/UiSystem.h"

#include <unordered_map>

namespace {
struct Cached {
    TextureId id;
    int64_t lastFrame;
};
std::unordered_map<uint64_t, Cached> textures;
bool installed = false;

// Pictures not drawn for this many frames give their texture back.
constexpr int64_t kKeepFrames = 120;

void Draw()
{
    Renderer* target = &Graphics::renderer();
    const float h = float(target->OutputHeight());
    for (const UiQuad& q : UiSystem::DrawList()) {
        TextureId tex{};
        if (q.pixels && q.pixelWidth > 0 && q.pixelHeight > 0) {
            // Only the id is looked up, so pixels changed under an id already uploaded would not
            // show.
            auto it = textures.find(q.pixelsId);
            if (it == textures.end()) {
                size_t bytes = size_t(q.pixelWidth) * size_t(q.pixelHeight) * 4;
                TextureId made = target->CreateTexture(q.pixelWidth, q.pixelHeight, {q.pixels, bytes});
                it = textures.emplace(q.pixelsId, Cached{made, 0}).first;
            }
            it->second.lastFrame = Time::frameCount;
            tex = it->second.id;
        }
        // the UI counts y down from the top; the overlay up from the bottom
        Rect rect{q.rect.x, h - (q.rect.y + q.rect.h), q.rect.w, q.rect.h};
        // With an output 1080 high, a clip at y = 100 and 50 high gets its bottom edge at 1080 -
        // 150 = 930.
        Rect clip{q.clip.x, h - (q.clip.y + q.clip.h), q.clip.w, q.clip.h};
        Rect uv{q.uv.x, q.uv.y, q.uv.w, q.uv.h};
        if (q.rotation != 0)
            target->DrawQuad2D(rect, uv, tex, q.color, clip, q.rotation, Vec2(q.pivot.x, h - q.pivot.y));
        else target->DrawQuad2D(rect, uv, tex, q.color, clip);
    }
    // After the quads, so a texture used this frame has age 0 and stays; one last drawn in frame
    // 10 goes in frame 131.
    for (auto it = textures.begin(); it != textures.end();) {
        if (Time::frameCount - it->second.lastFrame > kKeepFrames) {
            target->DestroyTexture(it->second.id);
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
}
}  // namespace

void UiOverlay::Install()
{
    if (installed) return;
    if (!Graphics::Installed() || !UiSystem::Installed()) {
        Log::Error(std::string("UiOverlay: Install before ") + (Graphics::Installed() ? "UiSystem" : "Graphics") +
                   "::Install; the UI is not drawn");
        return;
    }
    installed = true;
    textures.clear();
    Engine::AddSystem(EnginePhase::Render, Draw, SystemOrder::UiOverlay);
    // the renderer goes with the world and takes the textures with it
    Engine::AddSystem(EnginePhase::Shutdown, [] {
        textures.clear();
        installed = false;
    });
}

bool UiOverlay::Installed() { return installed; }
size_t UiOverlay::TextureCount() { return textures.size(); }
