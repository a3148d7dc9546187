/*
 * Keeps the enabled canvases, walks their object trees to place the elements, and turns pointer
 * events into calls on the element hit. Run is the one layout pass: a Walker goes down each root
 * canvas, writes screen rectangles, fills the hit list and, when drawing, the quad list. Queued
 * events are delivered at frame start through TopHit, which lays out again if layoutDirty is set.
 * A press is captured by its handler, and later events with that id go there wherever the pointer
 * is. Hits hold raw pointers, so code that may change the tree has to set layoutDirty.
 */
#include "engine/ui/UiSystem.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/ServiceState.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiAtlas.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/text/NullTextRasterizer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

namespace {

// Scale and offset: p -> p * s + t.
struct Affine {
    Vec2 s{1}, t{0};
    Vec2 Apply(Vec2 p) const { return p * s + t; }
    UiRect Apply(const UiRect& r) const
    {
        // A negative scale swaps the corners, so they are sorted again: x 10 to 30 at scale -1
        // becomes x = -30, width 20.
        Vec2 a = Apply(Vec2(r.x, r.y)), b = Apply(Vec2(r.x + r.w, r.y + r.h));
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
    }
};

struct Hit {
    UiRect rect;  // already cut to its clip
    GameObject* object = nullptr;
    UiBehaviour* handler = nullptr;  // nearest pointer handler up the tree, or nullptr
    bool interactable = true;        // every group above lets presses through to the handler
    float canvasScale = 1;
};

struct Event {
    enum Type { Down, Move, Up, Cancel } type;
    int id;
    Vec2 position;
};

// A press in progress, one per pointer id. The canvas scale is the one at the press, and last is
// what the next delta is measured from.
struct Capture {
    int id;
    Ref<UiBehaviour> handler;
    Vec2 last;
    float canvasScale;
};

struct State {
    std::vector<Canvas*> canvases;  // enabled, in enabling order
    Vec2 screen{1920, 1080};
    // Borrowed; while null, Text() falls back to nullText, made on first need.
    TextRasterizer* text = nullptr;
    std::unique_ptr<TextRasterizer> nullText;
    std::vector<Event> queue;
    std::vector<Capture> captures;
    std::vector<Hit> hits;  // back to front
    std::vector<UiQuad> quads;
    bool layoutDirty = true;
    bool installed = false;
};
constexpr auto& S = ServiceState<State>;

TextRasterizer& Text()
{
    State& s = S();
    if (s.text) return *s.text;
    if (!s.nullText) s.nullText = std::make_unique<NullTextRasterizer>();
    return *s.nullText;
}

Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Lays out one canvas tree by recursion. With drawing false it still writes rectangles and hits
// but leaves the quads alone.
struct Walker {
    bool drawing;
    float canvasScale;

    // Alpha, the flags, clip and handler come in by copy, so what an element changes reaches its
    // own subtree and not its siblings. An element puts out its image, then its label, then its
    // children in order, which is what makes both lists run back to front. A root takes the
    // rectangle passed in, the whole screen, as its own and ignores its transform's position and
    // scale.
    void Visit(GameObject& go, const UiRect& parentRect, const Affine& parentAff, float alpha, bool interactable,
               bool blocks, UiRect clip, UiBehaviour* handler, bool isRoot)
    {
        Transform& tr = go.transform();
        RectTransform* rt = nullptr;
        CanvasGroup* group = nullptr;
        UiImage* image = nullptr;
        Label* label = nullptr;
        Slider* slider = nullptr;
        Button* button = nullptr;
        bool mask = false;
        for (auto& c : go.Components()) {
            auto* ui = dynamic_cast<UiBehaviour*>(c.get());
            if (!ui) continue;
            switch (ui->UiKind()) {
            case UiBehaviour::Kind::Rect: rt = static_cast<RectTransform*>(ui); break;
            case UiBehaviour::Kind::Group:
                if (ui->Enabled()) group = static_cast<CanvasGroup*>(ui);
                break;
            case UiBehaviour::Kind::Image:
                if (ui->Enabled()) image = static_cast<UiImage*>(ui);
                break;
            case UiBehaviour::Kind::Label:
                if (ui->Enabled()) label = static_cast<Label*>(ui);
                break;
            case UiBehaviour::Kind::Mask: mask = mask || ui->Enabled(); break;
            case UiBehaviour::Kind::Slider:
                if (ui->Enabled()) slider = static_cast<Slider*>(ui);
                break;
            default: break;
            }
            // Overrides the inherited handler, so a press on a plain label inside a button goes to
            // the button. With several on one object the last wins.
            if (ui->Enabled() && ui->Pointer()) {
                handler = ui;
                if (!button) button = dynamic_cast<Button*>(ui);
            }
        }

        // This element's rectangle in its parent's unscaled space, then its own scale about the pivot.
        UiRect local = parentRect;
        Affine aff = parentAff;
        if (!isRoot) {
            Vec2 amin = rt ? rt->anchorMin : Vec2(0), amax = rt ? rt->anchorMax : Vec2(1);
            Vec2 pivot = rt ? rt->pivot : Vec2(0.5f), size = rt ? rt->size : Vec2(0);
            Vec2 p0(parentRect.x, parentRect.y), pspan(parentRect.w, parentRect.h);
            Vec2 a0 = p0 + pspan * amin, a1 = p0 + pspan * amax;
            // Anchors give the span inside the parent and size is added to it. In a parent 1000
            // wide at canvas scale 2, with both anchors and the pivot at 0.5, size 200 and
            // position 30: the span is 0, the width 400, the pivot lands at 500 + 60 = 560 and the
            // left edge at 560 - 200 = 360.
            Vec2 wh = (a1 - a0) + size * canvasScale;
            Vec2 pivotAt = a0 + (a1 - a0) * pivot + Vec2(tr.LocalPosition()) * canvasScale;
            Vec2 corner = pivotAt - wh * pivot;
            local = {corner.x, corner.y, wh.x, wh.y};
            Vec2 sc(tr.LocalScale());
            aff.s = parentAff.s * sc;
            // The offset keeps the pivot in place: with the pivot at 100 and scale 2 it is -100,
            // so 100 stays at 100 and 150 moves to 200. Children are laid out in unscaled space
            // and get the scale through aff.
            aff.t = parentAff.s * (pivotAt * (Vec2(1) - sc)) + parentAff.t;
        }
        UiRect screen = aff.Apply(local);
        if (rt) rt->SetScreenRect(screen);

        // Flags can only be switched off on the way down, and alphas multiply: 0.5 inside 0.5
        // gives 0.25. A group that does not block keeps its elements out of the hit list, so
        // presses reach what lies under; one that is not interactable leaves them in, and the
        // press is swallowed.
        if (group) {
            alpha *= group->alpha;
            interactable = interactable && group->interactable;
            blocks = blocks && group->blocksRaycasts;
        }
        // Before the element's own output, so the mask also cuts its own image and presses.
        if (mask) clip = clip.Intersect(screen);

        // Set before the children are visited, so a fill under the slider is placed by the new
        // value in this same pass; at 0.25 its right anchor is a quarter of the way across its
        // parent.
        if (slider && slider->fillRect) {
            slider->fillRect->anchorMin.x = 0;
            slider->fillRect->anchorMax.x = slider->NormalizedValue();
        }

        if (image) {
            Vec2 pivot = rt ? rt->pivot : Vec2(0.5f);
            Vec2 at(screen.x + screen.w * pivot.x, screen.y + screen.h * pivot.y);
            Emit(go, screen, clip, alpha, interactable, blocks, handler, image, button,
                 glm::radians(tr.LocalEulerAngles().z), at);
        }
        if (label) EmitLabel(go, local, aff, clip, alpha, interactable, blocks, handler, label);

        for (int i = 0; i < tr.ChildCount(); ++i) {
            GameObject& child = tr.GetChild(i)->gameObject();
            if (child.ActiveInHierarchy()) Visit(child, local, aff, alpha, interactable, blocks, clip, handler, false);
        }
    }

    void AddHit(GameObject& go, const UiRect& screen, const UiRect& clip, bool interactable, UiBehaviour* handler)
    {
        if (handler && !handler->Pointer()->Shown()) return;
        UiRect r = screen.Intersect(clip);
        if (r.w > 0 && r.h > 0) S().hits.push_back({r, &go, handler, interactable, canvasScale});
    }

    void Emit(GameObject& go, const UiRect& screen, const UiRect& clip, float alpha, bool interactable, bool blocks,
              UiBehaviour* handler, UiImage* image, Button* button, float rotation, Vec2 pivot)
    {
        // Ahead of the exits below, so an image too transparent to draw still catches presses,
        // also in a pass that does not draw.
        if (image->raycastTarget && blocks) AddHit(go, screen, clip, interactable, handler);
        if (!drawing) return;
        Color c = image->color;
        if (button) c = Mul(c, interactable ? button->Tint() : button->disabledTint);
        c.a *= alpha;
        // A turned quad is kept even when its unturned rectangle misses the clip, since turning
        // may bring it into view.
        if (c.a <= 0 || (rotation == 0 && screen.Intersect(clip).w <= 0)) return;
        UiQuad q;
        q.rect = screen;
        q.uv = {image->uvRect.x, image->uvRect.y, image->uvRect.z, image->uvRect.w};
        q.color = c;
        q.clip = clip;
        q.rotation = rotation;
        q.pivot = pivot;
        // A name that is not found falls through to a solid quad; bitmap and texture are not
        // tried.
        if (!image->sprite.empty()) {
            if (EmitSprite(*image, q)) return;
        } else if (image->bitmap) {
            q.kind = UiQuadKind::Texture;
            q.pixels = image->bitmap->rgba.data();
            q.pixelWidth = image->bitmap->width;
            q.pixelHeight = image->bitmap->height;
            q.pixelsId = image->bitmap->id;
        } else if (!image->texture.empty()) {
            q.kind = UiQuadKind::Texture;
            q.textureKey = image->texture;
        }
        S().quads.push_back(q);
    }

    // The atlas's sprite over the image's rectangle: one quad, or nine for a sliced sprite, whose
    // corners keep their size (shrunk alike when the rectangle is smaller than the two borders).
    // False when there is no such sprite: the image draws as its colour (said once per name).
    bool EmitSprite(const UiImage& image, UiQuad q)
    {
        const UiAtlas* atlas = UiAtlas::Current();
        const UiSprite* sprite = atlas ? atlas->Find(image.sprite) : nullptr;
        if (!sprite) {
            static std::set<std::string> told;
            if (atlas && told.insert(image.sprite).second)
                Log::Error("UI: no sprite \"" + image.sprite + "\" in the atlas; the image draws as its colour");
            return false;
        }
        q.kind = UiQuadKind::Texture;
        q.pixels = atlas->rgba.data();
        q.pixelWidth = atlas->width;
        q.pixelHeight = atlas->height;
        q.pixelsId = atlas->id;
        const UiRect r = q.rect, uv = sprite->uv;
        if (!sprite->Sliced()) {
            // uvRect is relative to the sprite here: x = 0.5 starts halfway across the sprite, not
            // the atlas.
            q.uv = {uv.x + image.uvRect.x * uv.w, uv.y + image.uvRect.y * uv.h, image.uvRect.z * uv.w,
                    image.uvRect.w * uv.h};
            S().quads.push_back(q);
            return true;
        }
        const float* b = sprite->border;
        // One factor for both axes keeps the corners in proportion. A rectangle 30 wide with
        // borders 20 + 20 at canvas scale 1 gives 30 / 40 = 0.75, so both borders become 15 and
        // the middle column has no width.
        float fit = 1;
        if (b[0] + b[2] > 0) fit = std::min(fit, r.w / ((b[0] + b[2]) * canvasScale));
        if (b[1] + b[3] > 0) fit = std::min(fit, r.h / ((b[1] + b[3]) * canvasScale));
        const float k = canvasScale * fit;
        const float xs[4] = {r.x, r.x + b[0] * k, r.x + r.w - b[2] * k, r.x + r.w};
        const float ys[4] = {r.y, r.y + b[1] * k, r.y + r.h - b[3] * k, r.y + r.h};
        // Border and size are both in reference pixels, so their ratio is a share of the sprite: a
        // border of 8 in a size of 32 takes a quarter of uv.w. uvRect plays no part in a sliced
        // sprite.
        const float us[4] = {uv.x, uv.x + b[0] / sprite->size.x * uv.w, uv.x + uv.w - b[2] / sprite->size.x * uv.w,
                             uv.x + uv.w};
        const float vs[4] = {uv.y, uv.y + b[1] / sprite->size.y * uv.h, uv.y + uv.h - b[3] / sprite->size.y * uv.h,
                             uv.y + uv.h};
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                // Columns and rows without extent, such as those of a zero border, are left out.
                // The pieces share one rotation and pivot, so they turn as one.
                if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
                q.rect = {xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
                q.uv = {us[i], vs[j], us[i + 1] - us[i], vs[j + 1] - vs[j]};
                S().quads.push_back(q);
            }
        return true;
    }

    void EmitLabel(GameObject& go, const UiRect& local, const Affine& aff, const UiRect& clip, float alpha,
                   bool interactable, bool blocks, UiBehaviour* handler, Label* label)
    {
        if (label->raycastTarget && blocks) AddHit(go, aff.Apply(local), clip, interactable, handler);
        if (!drawing || label->text.empty()) return;
        UiQuad q;
        // Refresh gets the unscaled rectangle; the element's scale is applied to the quad it fills
        // in.
        if (!label->Refresh(Text(), local, canvasScale, q)) return;
        q.rect = aff.Apply(q.rect);
        q.color.a *= alpha;
        q.clip = clip;
        if (q.color.a > 0 && q.rect.Intersect(clip).w > 0) S().quads.push_back(q);
    }
};

void Run(bool drawing)
{
    State& s = S();
    s.hits.clear();
    // A pass made only for hits keeps the last draw list, which DrawList may still be asked for.
    if (drawing) s.quads.clear();
    std::vector<Canvas*> order;
    for (Canvas* c : s.canvases)
        if (c->IsActiveAndEnabled() && !c->transform().Parent()) order.push_back(c);
    // Canvases under other objects still count as roots: only a canvas inside another canvas's
    // tree is laid out as part of that tree.
    for (Canvas* c : s.canvases) {
        if (!c->IsActiveAndEnabled() || !c->transform().Parent()) continue;
        Transform* p = c->transform().Parent();
        bool nested = false;
        for (; p; p = p->Parent())
            if (Canvas* up = p->gameObject().GetComponent<Canvas>(); up && up->Enabled()) nested = true;
        if (!nested) order.push_back(c);
    }
    // Stable, so canvases with equal sortOrder keep the order built above: those without a parent
    // first, then the rest, each in enabling order.
    std::stable_sort(order.begin(), order.end(), [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    UiRect screen{0, 0, s.screen.x, s.screen.y};
    for (Canvas* c : order) {
        Walker w{drawing, c->ScaleFactor()};
        // A scene still loading wakes root by root, and its Start hooks (where buttons get wired)
        // run only once the last is up, after the frame-start systems of the frame its load
        // finished: until then its canvas is drawn but takes no presses, which go to what lies
        // under it, awake.
        const Scene* scene = c->gameObject().GetScene();
        const bool awake = !scene || (!scene->takingIn && scene->loadedFrame != Time::frameCount);
        w.Visit(c->gameObject(), screen, Affine{}, 1, true, awake, screen, nullptr, true);
    }
    s.layoutDirty = false;
}

// The hit list runs back to front, so the search from its end finds the topmost. An element
// without a handler is returned too, so it shields what lies under it. The result points into the
// list and is lost at the next layout.
const Hit* TopHit(Vec2 p)
{
    State& s = S();
    if (s.layoutDirty) Run(false);
    for (auto it = s.hits.rbegin(); it != s.hits.rend(); ++it)
        if (it->rect.Contains(p)) return &*it;
    return nullptr;
}

Capture* FindCapture(int id)
{
    for (auto& c : S().captures)
        if (c.id == id) return &c;
    return nullptr;
}

bool StillTakes(UiBehaviour* h) { return h && h->IsActiveAndEnabled() && h->Pointer()->AcceptsPointer(); }

void Deliver(const Event& e)
{
    State& s = S();
    Capture* cap = FindCapture(e.id);
    switch (e.type) {
    case Event::Down: {
        if (cap) return;  // a second down without an up: keep the first press
        const Hit* hit = TopHit(e.position);
        if (!hit || !hit->handler || !hit->interactable || !StillTakes(hit->handler)) return;
        // Captured before the callback, which may run code that rebuilds the hit list; hit is not
        // used after it.
        s.captures.push_back({e.id, hit->handler, e.position, hit->canvasScale});
        UiBehaviour* h = hit->handler;
        h->Pointer()->OnPointerDown({e.id, e.position, Vec2(0), hit->canvasScale});
        s.layoutDirty = true;
        return;
    }
    case Event::Move: {
        if (!cap) return;
        UiBehaviour* h = cap->handler.Get();
        Vec2 delta = e.position - cap->last;
        cap->last = e.position;
        if (StillTakes(h)) h->Pointer()->OnPointerMove({e.id, e.position, delta, cap->canvasScale});
        s.layoutDirty = true;
        return;
    }
    case Event::Up:
    case Event::Cancel: {
        if (!cap) return;
        // Copied because the erase leaves cap dangling, and erased first so that the press is
        // already over when the handler is told.
        Capture c = *cap;
        std::erase_if(s.captures, [&](const Capture& x) { return x.id == e.id; });
        UiBehaviour* h = c.handler.Get();
        if (!StillTakes(h)) return;
        if (e.type == Event::Cancel) {
            h->Pointer()->OnPointerCancel(e.id);
        } else {
            // A release counts as inside when the topmost element there leads to the same handler,
            // so a press on a button's label may end on its image.
            const Hit* hit = TopHit(e.position);
            bool inside = hit && hit->handler == h && hit->interactable;
            h->Pointer()->OnPointerUp({e.id, e.position, e.position - c.last, c.canvasScale}, inside);
        }
        s.layoutDirty = true;
        return;
    }
    }
}

// A press whose handler was hidden, disabled or made non-interactable since is cancelled.
void DropStaleCaptures()
{
    State& s = S();
    std::vector<Capture> stale;
    // Collected first and told last, so the captures are already gone from the list when a
    // handler's callback runs.
    for (auto& c : s.captures)
        if (!StillTakes(c.handler.Get())) stale.push_back(c);
    std::erase_if(s.captures, [](const Capture& c) { return !StillTakes(c.handler.Get()); });
    for (auto& c : stale)
        if (UiBehaviour* h = c.handler.Get()) h->Pointer()->OnPointerCancel(c.id);
}

}  // namespace

UiRect UiRect::Intersect(const UiRect& o) const
{
    // Apart or merely touching gives w and h both 0, so callers may test w alone. 0 to 100 against
    // 80 to 200 gives x = 80, width 20.
    float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    float x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
    if (x1 <= x0 || y1 <= y0) return {x0, y0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

// The screen size is left as it is, so one set before Install holds.
void UiSystem::Install()
{
    State& s = S();
    if (s.installed) return;
    s.installed = true;
    s.queue.clear();
    s.captures.clear();
    s.hits.clear();
    s.quads.clear();
    s.layoutDirty = true;
    Engine::AddSystem(
        EnginePhase::FrameStart, [] { DeliverInput(); }, SystemOrder::UiInput);
    Engine::AddSystem(
        EnginePhase::Render, [] { BuildDrawList(); }, SystemOrder::UiDrawList);
    // Destruction at the end of the frame may leave the hit list pointing at freed objects.
    Engine::AddSystem(EnginePhase::FrameEnd, [] { S().layoutDirty = true; });
    Engine::AddSystem(EnginePhase::Shutdown, [] {
        State& st = S();
        st.queue.clear();
        st.captures.clear();
        st.hits.clear();
        st.quads.clear();
        st.canvases.clear();
        st.text = nullptr;  // the app's rasteriser is handed over again with the next world
        st.installed = false;
    });
}

bool UiSystem::Installed() { return S().installed; }

void UiSystem::SetScreenSize(int width, int height)
{
    if (width <= 0 || height <= 0) {
        Log::Error("UI screen size must be positive, got " + std::to_string(width) + " x " + std::to_string(height));
        return;
    }
    S().screen = Vec2(float(width), float(height));
    S().layoutDirty = true;
}

Vec2 UiSystem::ScreenSize() { return S().screen; }
void UiSystem::SetTextRasterizer(TextRasterizer* r) { S().text = r; }

void UiSystem::PointerDown(int id, Vec2 p) { S().queue.push_back({Event::Down, id, p}); }
void UiSystem::PointerMove(int id, Vec2 p) { S().queue.push_back({Event::Move, id, p}); }
void UiSystem::PointerUp(int id, Vec2 p) { S().queue.push_back({Event::Up, id, p}); }
void UiSystem::PointerCancel(int id) { S().queue.push_back({Event::Cancel, id, Vec2(0)}); }

void UiSystem::DeliverInput()
{
    State& s = S();
    DropStaleCaptures();
    if (s.queue.empty()) return;
    s.layoutDirty = true;
    std::vector<Event> events;
    // Swapped out, so events queued by a handler during delivery wait for the next call instead of
    // growing the list being walked.
    events.swap(s.queue);
    for (const Event& e : events) Deliver(e);
}

bool UiSystem::IsPointerOverUi(Vec2 p) { return TopHit(p) != nullptr; }

void UiSystem::Layout() { Run(false); }

const std::vector<UiQuad>& UiSystem::BuildDrawList()
{
    Run(true);
    return S().quads;
}

const std::vector<UiQuad>& UiSystem::DrawList() { return S().quads; }

GameObject* UiSystem::HitObject(Vec2 p)
{
    const Hit* h = TopHit(p);
    return h ? h->object : nullptr;
}

Behaviour* UiSystem::HitHandler(Vec2 p)
{
    const Hit* h = TopHit(p);
    return h && h->interactable && StillTakes(h->handler) ? h->handler : nullptr;
}

bool UiSystem::ClickButtonByName(const std::string& name, std::string* why)
{
    auto fail = [&](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    bool sawDead = false;
    for (Button* b : Engine::FindObjectsOfType<Button>()) {
        if (b->gameObject().name != name || !b->gameObject().ActiveInHierarchy()) continue;
        // A dead match does not end the search: a later live button of the same name is still
        // pressed.
        if (!b->Enabled() || !b->interactable || !CanvasGroup::InteractableAt(b->gameObject())) {
            sawDead = true;
            continue;
        }
        // Goes straight to the button, past the queue, captures and hit test, so one covered by
        // another element is pressed as well.
        PointerEvent e{-1000, Vec2(0), Vec2(0), 1};
        b->OnPointerDown(e);
        b->OnPointerUp(e, true);
        return true;
    }
    // On screen but dead: a finger on it would do nothing, and neither does this.
    if (sawDead) return true;
    for (GameObject* go : Engine::ObjectsInCreationOrder())
        if (go && go->name == name && go->GetComponent<Button>()) return fail("button \"" + name + "\" is not active");
    return fail("no button called \"" + name + "\"");
}

void UiSystem::AddCanvas(Canvas* c)
{
    if (!S().installed) {
        Log::BeforeInstall("UiSystem", "a canvas enabled", "it is neither laid out, drawn nor clicked");
        return;
    }
    auto& v = S().canvases;
    // The list holds raw pointers that each layout follows, so a canvas must be removed before it
    // is destroyed. Adding one twice keeps a single entry.
    if (std::find(v.begin(), v.end(), c) == v.end()) v.push_back(c);
}

void UiSystem::RemoveCanvas(Canvas* c) { std::erase(S().canvases, c); }

void RegisterUiTypes()
{
    MF_REGISTER(RectTransform);
    MF_REGISTER(Canvas);
    MF_REGISTER(CanvasGroup);
    MF_REGISTER(RectMask);
    MF_REGISTER(UiImage);
    MF_REGISTER(Label);
    MF_REGISTER(Button);
    MF_REGISTER(Slider);
}
