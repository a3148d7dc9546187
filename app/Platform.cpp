/*
 * Joins SDL, the screen and the engine. Open makes the window, renderer and device, or a null
 * renderer without a window; InstallServices then hands renderer and device to the engine
 * services, while the window and the text rasterizer stay here. PumpEvents offers SDL's events to
 * AppEvents first and turns what it leaves into pointer, key and screen size calls. The functions
 * that take a name let a caller find, click or press a button without knowing its place on screen.
 */
#include "app/Platform.h"

#include "app/AppEvents.h"
#include "app/demo/DemoWorld.h"
#include "engine/audio/AudioBackend.h"
#include "engine/controls/Controls.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/device/Device.h"
#include "engine/device/SdlDeviceBackend.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Graphics.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/Window.h"
#include "engine/services/Services.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/UiBehaviour.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/text/TextRasterizer.h"
#include "game/GameTypes.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

// Both are defined here because the header only forward-declares the classes held by unique_ptr,
// and deleting them needs their full definitions.
Platform::Platform() = default;
Platform::~Platform() { Close(); }

bool Platform::Open(bool headless, std::string& error)
{
    if (!headless) {
        // Without this SDL would also send a mouse event for each touch, and one finger would
        // arrive as two pointers.
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        window = Window::Open(WindowOptions{}, &error);
        if (!window) return false;
        renderer = GlRenderer::Create(*window, &error);
        if (!renderer) return false;
        // The drawable size is in pixels, which on a high-density screen is more than the window's
        // own units.
        renderer->SetOutputSize(window->DrawableWidth(), window->DrawableHeight());
        device = std::make_unique<SdlDeviceBackend>();
    } else {
        renderer = std::make_unique<NullRenderer>();
        renderer->SetOutputSize(1280, 720);
        // No window, but the system's own events still come: the app sent to the background and back.
        // Ctrl-C stops a headless run as it always did, not as a quit event nobody reads.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // A failure here is not an error: the flag stays false and PumpEvents has nothing to poll.
        if (SDL_InitSubSystem(SDL_INIT_EVENTS) == 0) headlessEvents = true;
    }
    text = TextRasterizer::Create(!headless);
    return true;
}

void Platform::InstallServices(const AdSettings& ads)
{
    // The drawing service owns the renderer from here on, and lets it go when the world is torn down.
    ServiceOptions options;
    // The size has to be read before the renderer is moved away below.
    if (renderer) {
        options.screenWidth = renderer->OutputWidth();
        options.screenHeight = renderer->OutputHeight();
    }
    options.renderer = std::move(renderer);
    options.device = std::move(device);
    options.audio = AudioBackend::Open(window != nullptr);
    // Only lent: the platform still owns the rasterizer and Close destroys it, so the services
    // must be done with it by then.
    options.text = text.get();
    options.ads = ads;
    static const ServiceRow demo{"Demo", RegisterDemoTypes, nullptr};
    Services::Install(options, {GameServices(), demo});
}

bool Platform::PumpEvents()
{
    // Without a window nobody can close it, so the answer is always to go on.
    if (!window) {
        SDL_Event e;
        while (headlessEvents && SDL_PollEvent(&e)) AppEvents::Handle(e);
        return true;
    }
    // Mouse positions come in window units and the UI wants pixels: at a scale of 2, a click at
    // (100, 50) becomes (200, 100).
    float scale = window->PixelScale();
    window->PollEvents([&](const SDL_Event& e) {
        // An event taken here goes no further, so the back key never reaches Controls as a key.
        if (AppEvents::Handle(e)) return;
        switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT) UiSystem::PointerDown(0, Vec2(e.button.x, e.button.y) * scale);
            break;
        case SDL_MOUSEMOTION:
            // Motion counts only with the left button held; a mouse that merely hovers is no
            // finger.
            if (e.motion.state & SDL_BUTTON_LMASK) UiSystem::PointerMove(0, Vec2(e.motion.x, e.motion.y) * scale);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT) UiSystem::PointerUp(0, Vec2(e.button.x, e.button.y) * scale);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // touch ids start above the mouse's 0
            int id = int(e.tfinger.fingerId % 100000) + 1;
            // Touch positions are fractions of the window, so they are multiplied by the pixel
            // size and need no scale: 0.5 of 1280 is 640.
            Vec2 p(e.tfinger.x * float(window->DrawableWidth()), e.tfinger.y * float(window->DrawableHeight()));
            if (e.type == SDL_FINGERDOWN) UiSystem::PointerDown(id, p);
            else if (e.type == SDL_FINGERMOTION) UiSystem::PointerMove(id, p);
            else UiSystem::PointerUp(id, p);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Repeats are dropped, so a held key is reported down once. Keys go by SDL's name for
            // them, such as "E".
            if (!e.key.repeat) Controls::SetKey(SDL_GetKeyName(e.key.keysym.sym), e.type == SDL_KEYDOWN);
            break;
        case SDL_WINDOWEVENT:
            // No key stays held while another window has the focus.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Controls::ReleaseAllKeys();
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
                // Drawing and UI each get the new size, and both need it, or touches and picture
                // would no longer agree.
                Graphics::SetScreenSize(window->DrawableWidth(), window->DrawableHeight());
                UiSystem::SetScreenSize(window->DrawableWidth(), window->DrawableHeight());
            }
            break;
        default: break;
        }
    });
    return !window->QuitRequested();
}

void Platform::Present()
{
    if (window) window->Present();
}

void Platform::Close()
{
    // A renderer is left here only if InstallServices never took it, and it has to go before the
    // window it was made for.
    text.reset();
    renderer.reset();
    window.reset();
    AppEvents::Reset();
    // Pairs with the start in Open. Clearing the flag lets Close run again from the destructor
    // without stopping the subsystem twice.
    if (headlessEvents) SDL_QuitSubSystem(SDL_INIT_EVENTS);
    headlessEvents = false;
    Device::Reset();
}

bool Platform::Screenshot(const std::string& path, std::string& error)
{
    // The service is tested first, as the renderer is asked for its frame count only when there is
    // one.
    if (!Graphics::Installed() || Graphics::renderer().FrameCount() == 0) {
        error = "screenshot: no frame has been drawn yet";
        return false;
    }
    if (!Graphics::Screenshot(path)) {
        error = "screenshot: cannot write " + path;
        return false;
    }
    return true;
}

namespace {
bool InLoadedScene(const GameObject* go)
{
    const Scene* scene = go->GetScene();
    // An object that belongs to no scene counts as loaded.
    return !scene || !scene->takingIn;
}
}  // namespace

bool Platform::Shown(const std::string& name)
{
    for (GameObject* go : GameObject::FindAll(name))
        if (InLoadedScene(go)) return true;
    return false;
}

bool Platform::ClickByName(const std::string& name, std::string& error)
{
    const std::vector<GameObject*> up = GameObject::FindAll(name);
    // Refused only if every object of that name is still loading. The empty test matters because
    // none_of is true for an empty list, and a missing button would then be reported as loading.
    if (!up.empty() && std::none_of(up.begin(), up.end(), InLoadedScene)) {
        error = "click " + name + ": its scene is still loading";
        return false;
    }
    std::string why;
    if (UiSystem::ClickButtonByName(name, &why)) return true;
    error = "click " + name + ": " + why;
    return false;
}

// As a finger would: a button or kit button on screen but dead (not live, not interactable,
// disabled) takes the press and nothing happens; one that is missing, inactive or hidden (a kit
// control under a group at alpha 0) is an error.
bool Platform::PressByName(const std::string& name, bool down, std::string& error)
{
    // Down and up come in separate calls and share this id, so the release matches the press. The
    // mouse uses 0.
    constexpr int kScriptPointer = 9999;
    bool dead = false, hidden = false;
    for (GameObject* go : GameObject::FindAll(name))
        for (auto& c : go->Components()) {
            auto* ui = dynamic_cast<UiBehaviour*>(c.get());
            PointerHandler* h = ui ? ui->Pointer() : nullptr;
            if (!h) continue;
            if (!h->Shown()) {
                // Hidden and dead controls are passed over, not final: another control of the same
                // name may still take the press, and the first that can ends the search.
                hidden = true;
                continue;
            }
            if (!ui->Enabled() || !h->AcceptsPointer() || !CanvasGroup::InteractableAt(*go)) {
                dead = true;
                continue;
            }
            PointerEvent e;
            e.pointerId = kScriptPointer;
            if (down) h->OnPointerDown(e);
            else h->OnPointerUp(e, true);
            return true;
        }
    // Dead outranks hidden: with one of each, the press counts as done.
    if (dead) return true;
    error = std::string(down ? "down " : "up ") + name + ": " +
            (hidden ? "it is hidden (a group above it is at alpha 0)" : "no active button or kit button of that name");
    return false;
}
