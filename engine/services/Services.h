#pragma once
// The start-up table: every service the world runs on, in the order it installs after Engine::Init,
// with its type registration and its install call. The app and the test fixture both install
// through it, so the order is written once; the game adds its own rows after the engine's. Where a
// service's per-frame steps run is its own Install's business (it adds them, and keeps the handles
// of those it takes away again), so it is written there once, not here as well.
//
// Installing is idempotent: a row already installed in this world is skipped, and each service's
// own Install does nothing the second time (the first backend stays). Using a service before its
// Install is a logged error naming the service, never a silent install.

#include "engine/ads/AdSettings.h"
#include "engine/core/Engine.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class AudioBackend;
class DeviceBackend;
class Renderer;
class TextRasterizer;

// What differs between the app and the tests: backends and settings, never the order.
struct ServiceOptions {
    ServiceOptions();
    ~ServiceOptions();
    ServiceOptions(ServiceOptions&&) noexcept;
    ServiceOptions& operator=(ServiceOptions&&) noexcept;

    std::optional<std::string> prefsPath;   // a store to open; "" a fresh in-memory one; unset: keep the open one
    std::unique_ptr<DeviceBackend> device;  // null: keep the device backend in use (the null one at start)
    std::unique_ptr<Renderer> renderer;     // null: the null renderer
    std::unique_ptr<AudioBackend> audio;    // null: the null sound device
    TextRasterizer* text = nullptr;         // not owned, outlives the world; null: the UI's null twin
    int screenWidth = 0, screenHeight = 0;  // pixels for drawing and the UI; 0: the renderer's output size
    AdSettings ads;                         // how the ad-network stand-ins behave
};

struct ServiceRow {
    const char* name;
    void (*registerTypes)();                   // its components, for scenes and templates; may be null
    void (*install)(ServiceOptions& options);  // may be null (types only)
};

class Services {
public:
    static const std::vector<ServiceRow>& EngineRows();  // the engine's rows, in install order
    // Every engine row, then every extra row, in order: its types, then its install call.
    static void Install(ServiceOptions& options, const std::vector<ServiceRow>& extraRows = {});
    static bool Installed(const std::string& rowName);  // installed in this world
};
