/*
 * Owns the settings and the screen that both networks read, and drives their two workers from one
 * clock. Install resets the cores and the networks' records before it starts the threads, and
 * Shutdown joins the threads before it lets the screen go, since callbacks on them ask for it.
 */
#include "engine/ads/AdNetworks.h"

#include "engine/ads/AdNetworkCore.h"
#include "engine/core/Engine.h"

namespace {
struct Host {
    bool installed = false;
    AdSettings settings;
    std::unique_ptr<AdScreen> screen;
    int system = -1;
};

Host& host()
{
    static Host h;
    return h;
}
}  // namespace

void AdNetworks::Install(const AdSettings& settings, std::unique_ptr<AdScreen> screen)
{
    Host& h = host();
    if (h.installed) return;
    h.installed = true;
    h.settings = settings;
    h.screen = std::move(screen);
    UnitCore().Reset(settings.first, settings.delayScale);
    PlacementCore().Reset(settings.second, settings.delayScale);
    ResetUnitNetwork();
    ResetPlacementNetwork();
    UnitCore().worker.Start();
    PlacementCore().worker.Start();
    // Stopped clocks stand at 0. Without this first step a 0.5 s delay asked for at real time 100
    // would be due at 0.5, and so run on the next tick.
    Tick(Time::realtimeSinceStartup);
    h.system = Engine::AddSystem(
        EnginePhase::FrameStart, [] { Tick(Time::realtimeSinceStartup); }, SystemOrder::AdNetworks);
    Engine::OnWorldEnd(Shutdown);
}

bool AdNetworks::Installed() { return host().installed; }

void AdNetworks::Shutdown()
{
    Host& h = host();
    UnitCore().worker.Stop();
    PlacementCore().worker.Stop();
    h.screen.reset();
    h.installed = false;
    h.system = -1;
}

void AdNetworks::Tick(double now)
{
    UnitCore().worker.AdvanceTo(now);
    PlacementCore().worker.AdvanceTo(now);
}

AdScreen* AdNetworks::Screen() { return host().screen.get(); }
const AdSettings& AdNetworks::Settings() { return host().settings; }
