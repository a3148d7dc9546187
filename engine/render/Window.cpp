/*
 * Opens an SDL window with an OpenGL context, and wraps its sizes, events and buffer swap.
 * Window::Open is the way in, since the constructor is private: it starts SDL video, then tries ES
 * 3.0 and GL 3.3 core in turn, as far as the options allow, until a context is made. The other
 * methods use the window handle that Open has set. A quit event or RequestQuit sets a flag that
 * stays set, and the caller's loop has to ask for it.
 */
#include "engine/render/Window.h"

#include "engine/core/Log.h"

#if defined(__ANDROID__)
#include <GLES3/gl3.h>  // the NDK's own; the desktop resolves through epoxy
#else
#include <epoxy/gl.h>
#endif

namespace {

// Must run before SDL_CreateWindow, which reads these attributes. The reset keeps one attempt's
// values out of the next.
void RequestContext(bool gles)
{
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // The scene is drawn into framebuffers of our own, so the window needs neither depth nor samples.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string* error)
{
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return std::unique_ptr<Window>();
    };
    if (options.width <= 0 || options.height <= 0) return fail("window size must be positive");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(std::string("cannot start SDL video: ") + SDL_GetError());

    std::unique_ptr<Window> w(new Window);
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;

    // Gathers the failure of each attempt, joined by "; ", so the final error tells why both APIs
    // were refused.
    std::string reasons;
    for (bool gles : {true, false}) {
        // Auto skips neither pass, Gles keeps only the first and GlCore only the second.
        if ((gles && options.api == GlApi::GlCore) || (!gles && options.api == GlApi::Gles)) continue;
        RequestContext(gles);
        w->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     options.width, options.height, flags);
        if (!w->window) {
            reasons += std::string(reasons.empty() ? "" : "; ") + (gles ? "ES 3.0 window: " : "GL 3.3 window: ") +
                       SDL_GetError();
            continue;
        }
        w->context = SDL_GL_CreateContext(w->window);
        if (w->context) {
            w->gles = gles;
            break;
        }
        reasons += std::string(reasons.empty() ? "" : "; ") + (gles ? "ES 3.0 context: " : "GL 3.3 context: ") +
                   SDL_GetError();
        // The window was made for this profile's attributes, so the next attempt needs a new one.
        SDL_DestroyWindow(w->window);
        w->window = nullptr;
    }
    if (!w->context) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return fail("no OpenGL ES 3.0 or GL 3.3 context (" + reasons + ")");
    }
    // Creating the context also made it current, which this call and glGetString both need.
    SDL_GL_SetSwapInterval(0);
    const auto* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // glGetString can return null, and a std::string must not be built from that.
    w->version = v ? v : "unknown";
    Log::Info("Window: " + std::string(w->gles ? "OpenGL ES" : "OpenGL core") + " context, " + w->version +
              ", drawable " + std::to_string(w->DrawableWidth()) + "x" + std::to_string(w->DrawableHeight()));
    return w;
}

// The context goes before the window it was made for, and the video subsystem last.
Window::~Window()
{
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int Window::Width() const
{
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    return w;
}

int Window::Height() const
{
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    return h;
}

int Window::DrawableWidth() const
{
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    return w;
}

int Window::DrawableHeight() const
{
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    return h;
}

// A window 1280 points wide with a 2560 pixel drawable gives 2; a width of 0 gives 1 instead of a
// division by zero.
float Window::PixelScale() const
{
    const int w = Width();
    return w > 0 ? static_cast<float>(DrawableWidth()) / static_cast<float>(w) : 1.0f;
}

// Drains the queue and returns how many events it held. The quit flag is set before the callback
// runs, so QuitRequested already answers true inside it, and the callback still gets the quit
// event.
int Window::PollEvents(const std::function<void(const SDL_Event&)>& onEvent)
{
    SDL_Event e;
    int count = 0;
    while (SDL_PollEvent(&e)) {
        ++count;
        if (e.type == SDL_QUIT) quit = true;
        if (onEvent) onEvent(e);
    }
    return count;
}

void Window::SetTitle(const std::string& title) { SDL_SetWindowTitle(window, title.c_str()); }

void Window::Present() { SDL_GL_SwapWindow(window); }
