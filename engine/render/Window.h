#pragma once
// The game's window and its GL context: OpenGL ES 3.0, or GL 3.3 core where ES is not offered.
// High-DPI aware (the drawable may have more pixels than the window has points); vsync off.
// Works under X11 (Xvfb included) and with SDL_VIDEODRIVER=offscreen.

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>

enum class GlApi { Auto, Gles, GlCore };  // Auto: ES 3.0 first, then GL 3.3 core

struct WindowOptions {
    std::string title = "Mushroom Forest";
    int width = 1280;  // in window points
    int height = 720;
    bool resizable = true;
    bool highDpi = true;
    bool hidden = false;  // for tests and benchmarks that only read pixels back
    GlApi api = GlApi::Auto;
};

class Window {
public:
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string* error);  // null with the reason
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool IsGles() const { return gles; }
    const std::string& GlVersion() const { return version; }  // as the driver reports it
    int Width() const;                                        // window points
    int Height() const;
    int DrawableWidth() const;  // pixels the renderer draws
    int DrawableHeight() const;
    float PixelScale() const;  // drawable pixels per window point

    // Hands every pending event to onEvent (if any); quit and resize are also noted here.
    int PollEvents(const std::function<void(const SDL_Event&)>& onEvent = {});
    bool QuitRequested() const { return quit; }
    void RequestQuit() { quit = true; }
    void SetTitle(const std::string& title);
    void Present();  // swap buffers
    SDL_Window* Handle() const { return window; }

private:
    Window() = default;

    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool gles = false;
    bool quit = false;
    std::string version;
};
