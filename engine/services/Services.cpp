/*
 * Installs the engine's services from an ordered table, each row once per world. Services::Install
 * goes through the engine's rows and then the caller's, skips names already recorded in
 * InstalledRows, and for the others registers types before calling the install function. Those
 * functions share one ServiceOptions and move the backends out of it, so the caller's pointers are
 * empty afterwards. When the world ends the record is cleared, and the next world installs again.
 */
#include "engine/services/Services.h"

#include "engine/ads/AdNetworks.h"
#include "engine/ads/AdOverlay.h"
#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioBackend.h"
#include "engine/controls/Controls.h"
#include "engine/core/DataReader.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneManager.h"
#include "engine/device/Device.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Graphics.h"
#include "engine/render/Renderer.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UiAtlas.h"
#include "engine/ui/UiOverlay.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/text/TextRasterizer.h"
#include "engine/vehicle/Vehicle.h"
#include "engine/vehicle/VehicleSettings.h"

#include <set>

// Defined here because the header only forward-declares the backends, and a unique_ptr needs the
// complete type to delete one.
ServiceOptions::ServiceOptions() = default;
ServiceOptions::~ServiceOptions() = default;
ServiceOptions::ServiceOptions(ServiceOptions&&) noexcept = default;
ServiceOptions& ServiceOptions::operator=(ServiceOptions&&) noexcept = default;

namespace {
// Rows installed in the current world.
std::set<std::string>& InstalledRows()
{
    static std::set<std::string> rows;
    return rows;
}

// Unset leaves the open store alone, an empty path closes it, and a path that is already open is
// not opened again.
void OpenPrefs(ServiceOptions& o)
{
    if (!o.prefsPath) return;
    if (o.prefsPath->empty()) Prefs::Close();
    else if (Prefs::Path() != *o.prefsPath) Prefs::Open(*o.prefsPath);
}

void UseDevice(ServiceOptions& o)
{
    // Without a new backend the call is left out, so the one in use survives into the next world.
    if (o.device) Device::UseBackend(std::move(o.device));
}

void InstallGraphics(ServiceOptions& o)
{
    Graphics::Install(std::move(o.renderer));
    // Both sizes must be positive; one alone is ignored.
    if (o.screenWidth > 0 && o.screenHeight > 0) Graphics::SetScreenSize(o.screenWidth, o.screenHeight);
}

// The UI's pictures, made by the build (tools/uiatlas), read once from the first asset folder that
// has them; without them images draw as their colours. A bad pair is said once and not used.
void LoadUiAtlas()
{
    // Static, so it outlives the world: a later one that finds the same file does not read it
    // again.
    static std::string loadedFrom;
    const std::string json = Resources::Find("ui/atlas.json"), png = Resources::Find("ui/atlas.png");
    // If either file is missing, nothing is remembered, and a later install looks again.
    if (json.empty() || png.empty() || json == loadedFrom) return;
    // Remembered before reading, so a pair that fails is reported once and not tried again at the
    // next install.
    loadedFrom = json;
    std::string jsonText, pngBytes, why;
    if (!Resources::ReadFile(json, jsonText, why) || !Resources::ReadFile(png, pngBytes, why)) {
        Log::Error("UI atlas: " + why + "; the UI draws without its pictures");
        return;
    }
    auto atlas = UiAtlas::Parse(pngBytes, jsonText, why);
    if (!atlas) Log::Error(DataError(json, "", why) + "; the UI draws without its pictures");
    UiAtlas::Use(std::move(atlas));
}

void InstallUi(ServiceOptions& o)
{
    UiSystem::Install();
    // Without a size in the options the UI takes the one Graphics has, so the Graphics row has to
    // come before UiSystem.
    if (o.screenWidth > 0 && o.screenHeight > 0) UiSystem::SetScreenSize(o.screenWidth, o.screenHeight);
    else UiSystem::SetScreenSize(Graphics::ScreenWidth(), Graphics::ScreenHeight());
    UiSystem::SetTextRasterizer(o.text);
    LoadUiAtlas();
}

void InstallScenes(ServiceOptions&) { SceneManager::Install(); }
void InstallControls(ServiceOptions&) { Controls::Install(); }
// The package has no system of its own (its controls update themselves); its settings belong to the world.
void InstallVehicle(ServiceOptions&) { Engine::OnWorldEnd(VehicleSettings::Reset); }
void InstallTweens(ServiceOptions&) { Tweens::Install(); }
void InstallOverlay(ServiceOptions&) { UiOverlay::Install(); }
void InstallAudio(ServiceOptions& o) { Audio::Install(std::move(o.audio)); }
void InstallAnimation(ServiceOptions&) { Animator::Install(); }
void InstallNavigation(ServiceOptions&) { Navigation::Install(); }
void InstallPhysics(ServiceOptions&) { Physics::Install(); }
void InstallAds(ServiceOptions& o) { AdNetworks::Install(o.ads, std::make_unique<AdOverlay>()); }
}  // namespace

// The order matters here: a row may use what an earlier one has set up, as InstallUi does with the
// screen size. A null in the second place means the row has no types to register.
const std::vector<ServiceRow>& Services::EngineRows()
{
    // Prefs and Device outlive worlds: their rows only open what the options name.
    static const std::vector<ServiceRow> rows = {
        {"Prefs", nullptr, OpenPrefs},
        {"Device", nullptr, UseDevice},
        {"SceneManager", nullptr, InstallScenes},
        {"Graphics", RegisterRenderComponents, InstallGraphics},
        {"UiSystem", RegisterUiTypes, InstallUi},
        {"Controls", RegisterControlTypes, InstallControls},
        {"Tweens", nullptr, InstallTweens},
        {"UiOverlay", nullptr, InstallOverlay},
        {"Audio", RegisterAudioComponents, InstallAudio},
        {"Animation", RegisterAnimComponents, InstallAnimation},
        {"Navigation", RegisterNavComponents, InstallNavigation},
        {"Physics", RegisterPhysicsComponents, InstallPhysics},
        {"Vehicle", RegisterVehicleComponents, InstallVehicle},
        {"Ads", nullptr, InstallAds},
    };
    return rows;
}

void Services::Install(ServiceOptions& options, const std::vector<ServiceRow>& extraRows)
{
    auto& done = InstalledRows();
    // The record is empty only at a world's first install, so the clearing is registered once per
    // world and not again by later calls.
    if (done.empty()) Engine::OnWorldEnd([] { InstalledRows().clear(); });
    auto run = [&](const ServiceRow& row) {
        // The name goes in before the row runs, so Installed already answers true inside its own
        // install function. An extra row with an engine row's name is skipped. On a repeated call
        // the skipped rows leave their backends in the options, still owned by the caller.
        if (!done.insert(row.name).second) return;
        // Types come first, so the install function can count on them being registered.
        if (row.registerTypes) row.registerTypes();
        if (row.install) row.install(options);
    };
    for (const ServiceRow& row : EngineRows()) run(row);
    for (const ServiceRow& row : extraRows) run(row);
}

bool Services::Installed(const std::string& rowName) { return InstalledRows().count(rowName) > 0; }
