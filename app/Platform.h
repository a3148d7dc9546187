#pragma once
// What the frame loop stands on: the window (or none, headless), the renderer, the UI overlay,
// input from SDL, and the engine services installed after Engine::Init.

#include <memory>
#include <string>

struct AdSettings;
class DeviceBackend;
class Renderer;
class Window;
class TextRasterizer;

class Platform {
public:
    Platform();
    ~Platform();
    // Opens the window (unless headless) and makes the renderer; false with the reason.
    bool Open(bool headless, std::string& error);
    // After Engine::Init: the start-up table's rows, the game's and the demo's.
    void InstallServices(const AdSettings& ads);
    bool PumpEvents();  // false when the player closed the window
    void Present();     // draws the frame the engine just ran, shows it
    void Close();

    bool Screenshot(const std::string& path, std::string& error);
    // An active object of that name whose scene has finished loading. A scene wakes root by root
    // over several frames when its wake does not fit one slice, and its Start hooks (where the
    // menus wire their buttons) run only once the last root is up: until then a button that is
    // already up does nothing when pressed.
    static bool Shown(const std::string& name);
    // A button whose scene is still loading is refused with that reason rather than pressed for nothing.
    static bool ClickByName(const std::string& name, std::string& error);
    static bool PressByName(const std::string& name, bool down, std::string& error);  // buttons and kit buttons

    bool Headless() const { return !window; }

private:
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;     // until the drawing service takes it
    std::unique_ptr<DeviceBackend> device;  // until the start-up table hands it to Device
    std::unique_ptr<TextRasterizer> text;
    bool headlessEvents = false;  // SDL's event queue started for a run without a window
};
