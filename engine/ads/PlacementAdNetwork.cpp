/*
 * Simulates a network that keeps one shared record of its initialisation, loaded placements and
 * metadata. Initialise, Load and Show return at once and queue a callback on the worker, which
 * judges the request by the record as it stands when the callback runs. A load marks the
 * placement; a show takes the mark away, presents the ad and reports how it ended. The mutex is
 * released before a listener is called, so a listener may call the network again.
 */
#include "engine/ads/PlacementAdNetwork.h"

#include "engine/ads/AdNetworkCore.h"

#include <set>

namespace {
// The network's own state; every field under the mutex.
struct Placements {
    std::mutex mutex;
    int initialiseCalls = 0;
    bool initialised = false;
    std::string gameId;
    // A set, so loading a placement twice before showing it still gives one show.
    std::set<std::string> loaded;
    std::map<std::string, std::map<std::string, std::string>> metaData;
};

Placements& Net()
{
    static Placements p;
    return p;
}
}  // namespace

AdNetworkCore& PlacementCore()
{
    static AdNetworkCore core(2);
    return core;
}

void ResetPlacementNetwork()
{
    Placements& n = Net();
    std::lock_guard lock(n.mutex);
    n.initialiseCalls = 0;
    n.initialised = false;
    n.gameId.clear();
    n.loaded.clear();
    n.metaData.clear();
}

void PlacementAdNetwork::Initialise(const std::string& gameId, bool, std::shared_ptr<PlacementInitListener> listener)
{
    Placements& n = Net();
    {
        std::lock_guard lock(n.mutex);
        // Counted when asked, not when finished, so failed attempts count too.
        ++n.initialiseCalls;
        n.gameId = gameId;
    }
    AdNetworkCore& core = PlacementCore();
    core.worker.After(core.Delay(0.2, 0.5), [&n, gameId, listener] {
        // An empty id is reported after the same delay as a success, and leaves the initialised
        // flag as it was.
        if (gameId.empty()) {
            if (listener) listener->OnInitFailed(PlacementInitError::InvalidArgument, "no game id");
            return;
        }
        {
            std::lock_guard lock(n.mutex);
            n.initialised = true;
        }
        if (listener) listener->OnInitComplete();
    });
}

void PlacementAdNetwork::Load(const std::string& placementId, std::shared_ptr<PlacementLoadListener> listener)
{
    AdNetworkCore& core = PlacementCore();
    core.worker.After(core.Delay(0.5, 1.5), [&n = Net(), &core, placementId, listener] {
        bool ready;
        {
            std::lock_guard lock(n.mutex);
            // Read when the load falls due. At scale 1 an initialisation takes at most 0.5 s and a
            // load at least that, so a Load asked for right after a valid Initialise finds the
            // network ready.
            ready = n.initialised;
            if (ready && core.fill != AdFill::FailLoad) n.loaded.insert(placementId);
        }
        if (!listener) return;
        if (!ready)
            listener->OnLoadFailed(placementId, PlacementLoadError::NotInitialised, "the network is not initialised");
        else if (core.fill == AdFill::FailLoad)
            listener->OnLoadFailed(placementId, PlacementLoadError::NoFill, "no ad to show for " + placementId);
        else listener->OnLoaded(placementId);
    });
}

void PlacementAdNetwork::Show(const std::string& placementId, std::shared_ptr<PlacementShowListener> listener)
{
    AdNetworkCore& core = PlacementCore();
    core.worker.After(core.Delay(0.2, 0.2), [&n = Net(), &core, placementId, listener] {
        bool initialised, loaded;
        {
            std::lock_guard lock(n.mutex);
            initialised = n.initialised;
            loaded = n.loaded.count(placementId) > 0;
            // The mark goes before the ad opens, so another show needs another load. In the
            // fail-show mode it stays, and a retry fails as a player error again instead of as not
            // loaded.
            if (loaded && core.fill != AdFill::FailShow) n.loaded.erase(placementId);
        }
        if (!listener) return;
        if (!initialised)
            return listener->OnShowFailed(placementId, PlacementShowError::NotInitialised,
                                          "the network is not initialised");
        if (!loaded)
            return listener->OnShowFailed(placementId, PlacementShowError::NotReady, placementId + " is not loaded");
        if (core.fill == AdFill::FailShow)
            return listener->OnShowFailed(placementId, PlacementShowError::PlayerError, "the ad could not be played");
        listener->OnShowStarted(placementId);
        core.Present({PlacementAdNetwork::kName, 0.1f, true}, [&core, placementId, listener](bool watched) {
            // Both have to hold: closing early gives Skipped, and the skip mode gives Skipped even
            // to a viewer who stayed to the end.
            bool earned = watched && core.fill != AdFill::Skip;
            listener->OnShowCompleted(placementId,
                                      earned ? PlacementShowState::Completed : PlacementShowState::Skipped);
        });
    });
}

void PlacementAdNetwork::SetMetaData(const PlacementMetaData& metaData)
{
    Placements& n = Net();
    std::lock_guard lock(n.mutex);
    // Merges into the category: a key sent again is overwritten, and keys from earlier calls stay.
    for (const auto& [key, value] : metaData.values) n.metaData[metaData.category][key] = value;
}

int PlacementAdNetwork::InitialiseCalls()
{
    std::lock_guard lock(Net().mutex);
    return Net().initialiseCalls;
}

std::string PlacementAdNetwork::GameId()
{
    std::lock_guard lock(Net().mutex);
    return Net().gameId;
}

std::map<std::string, std::string> PlacementAdNetwork::MetaData(const std::string& category)
{
    std::lock_guard lock(Net().mutex);
    // Looked up with find, since indexing would add an empty category just by asking.
    auto it = Net().metaData.find(category);
    return it == Net().metaData.end() ? std::map<std::string, std::string>{} : it->second;
}

std::thread::id PlacementAdNetwork::CallbackThread() { return PlacementCore().worker.ThreadId(); }
