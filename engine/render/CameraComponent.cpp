/*
 * Mirrors a component's fields and transform into a camera owned by the renderer. A snapshot is
 * built from the current state, compared with the last one handed over, and pushed only when it
 * differs. The projection and pixel-size queries push first, so their answers fit the transform at
 * the moment of the call. Disabling takes the component off the Graphics list but keeps the
 * renderer's camera, which lives until OnDestroy.
 */
#include "engine/render/CameraComponent.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/render/Graphics.h"
#include "engine/render/GraphicsQuality.h"
#include "engine/render/RenderSpace.h"

void CameraComponent::Describe(TypeInfo<CameraComponent>& t)
{
    t.Field("fieldOfView", &CameraComponent::fieldOfView)
        .Field("nearClipPlane", &CameraComponent::nearClipPlane)
        .Field("farClipPlane", &CameraComponent::farClipPlane)
        .Field("orthographic", &CameraComponent::orthographic)
        .Field("orthographicSize", &CameraComponent::orthographicSize)
        .Field("rect", &CameraComponent::rect)
        .Field("depth", &CameraComponent::depth)
        .Field("clearMode", &CameraComponent::clearMode)
        .Field("clearColour", &CameraComponent::clearColour)
        .Field("cullingMask", &CameraComponent::cullingMask)
        .Field("shadows", &CameraComponent::shadows)
        .Field("fog", &CameraComponent::fog);
}

CameraComponent* CameraComponent::main()
{
    CameraComponent* best = nullptr;
    // The lowest creation index wins, whatever order the list is in: of tagged cameras created 7th
    // and 3rd, the 3rd is returned. References that no longer resolve are skipped.
    for (const Ref<CameraComponent>& r : Graphics::Cameras())
        if (CameraComponent* c = r.Get(); c && c->gameObject().CompareTag("MainCamera"))
            if (!best || c->gameObject().CreationIndex() < best->gameObject().CreationIndex()) best = c;
    return best;
}

Camera CameraComponent::Describe() const
{
    const Transform& t = transform();
    Camera c;
    c.enabled = IsActiveAndEnabled();
    c.position = RenderSpace::Point(t.Position());
    c.rotation = RenderSpace::CameraRotation(t.Rotation());
    c.projection = orthographic ? Projection::Orthographic : Projection::Perspective;
    c.fieldOfView = fieldOfView;
    c.nearClip = nearClipPlane;
    c.farClip = farClipPlane;
    c.orthographicSize = orthographicSize;
    c.viewport = {rect.x, rect.y, rect.z, rect.w};
    c.clear = clearMode;
    c.clearColour = clearColour;
    c.depth = depth;
    // The default -1 turns into 0xFFFFFFFF, every layer bit set.
    c.cullingMask = static_cast<std::uint32_t>(cullingMask);
    c.shadows = shadows;
    c.fog = fog;
    return c;
}

namespace {
// Compares exactly, with no tolerance. A field added to the snapshot must be added here too, or a
// change to it alone is never pushed.
bool Same(const Camera& a, const Camera& b)
{
    return a.enabled == b.enabled && a.position == b.position && a.rotation == b.rotation &&
           a.projection == b.projection && a.fieldOfView == b.fieldOfView && a.nearClip == b.nearClip &&
           a.farClip == b.farClip && a.orthographicSize == b.orthographicSize && a.viewport == b.viewport &&
           a.clear == b.clear && a.clearColour.r == b.clearColour.r && a.clearColour.g == b.clearColour.g &&
           a.clearColour.b == b.clearColour.b && a.clearColour.a == b.clearColour.a && a.depth == b.depth &&
           a.cullingMask == b.cullingMask && a.shadows == b.shadows && a.fog == b.fog;
}
}  // namespace

// Refused fields (a zero field of view...) are logged once by the renderer, then left alone until
// they change.
void CameraComponent::Sync()
{
    const Camera c = Describe();
    // With no id and no refusal on record, the first push goes through even if the snapshot equals
    // the default one.
    if ((id || rejected) && Same(c, applied)) return;
    // Stored before the renderer answers, so refused values count as sent and are not offered
    // again on the next call.
    applied = c;
    Renderer& r = Graphics::renderer();
    if (!id) {
        id = r.CreateCamera(c);
        rejected = !id;
    } else {
        rejected = !r.SetCamera(id, c);
    }
}

void CameraComponent::OnEnable()
{
    // Runs on each enable and overwrites the loaded far plane; a view distance of 0 leaves it
    // alone.
    if (GraphicsQuality::viewDistance > 0 && gameObject().CompareTag("MainCamera"))
        farClipPlane = GraphicsQuality::viewDistance;
    Graphics::Add(this);
}

void CameraComponent::OnDisable()
{
    Graphics::Remove(this);
    // Without the id test, Sync would create a camera just as the component goes off.
    if (id && Graphics::Installed()) Sync();
}

void CameraComponent::OnDestroy()
{
    if (id && Graphics::Installed()) Graphics::renderer().DestroyCamera(id);
    id = {};
}

Vec3 CameraComponent::WorldToScreenPoint(Vec3 world)
{
    Sync();
    if (!id) return Vec3(0);
    return Graphics::renderer().WorldToScreen(id, RenderSpace::Point(world));
}

Vec3 CameraComponent::ScreenToWorldPoint(Vec3 screen)
{
    Sync();
    if (!id) return Vec3(0);
    // The renderer answers in its own space, so the point is converted back to world space.
    return RenderSpace::FromRenderer(Graphics::renderer().ScreenToWorld(id, screen));
}

int CameraComponent::pixelWidth()
{
    Sync();
    return id ? Graphics::renderer().PixelWidth(id) : 0;
}

int CameraComponent::pixelHeight()
{
    Sync();
    return id ? Graphics::renderer().PixelHeight(id) : 0;
}
