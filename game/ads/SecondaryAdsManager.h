#pragma once
// The second ad network, and the one object that listens to it for the whole world: Init makes an
// object named after the class that survives scene loads (the world's SecondaryAdsManager), initialises the network
// with GAME_ID and loads the placement REW_ID; every show, completed, skipped or failed, loads it again. Failures to
// initialise, load or show are logged; a failed load is not retried. The network calls a
// listener of its own on its thread, which hands each call to the main thread, where the instance's
// callbacks below run.

#include "engine/core/Behaviour.h"
#include "game/ads/AdOutcome.h"

#include <functional>
#include <memory>
#include <string>

enum class PlacementInitError;
enum class PlacementLoadError;
enum class PlacementShowError;
enum class PlacementShowState;

class SecondaryAdsManager : public Behaviour {
public:
    static constexpr const char* kDefaultGameId = "5123400";

    // The network's game id, from data/Ads.json when the ads initialise (configuration, not world state).
    static inline std::string GAME_ID = kDefaultGameId;
    static constexpr const char* REW_ID = "Android_Rewarded";

    std::function<void()> rewAction;  // what the current show's reward runs
    AdOutcomeHandler rewOutcome;      // who hears how the current show ended

    static bool RewIsLoaded();  // loaded and not yet showing
    static void Init();         // once per world: the world's SecondaryAdsManager (WorldContext)
    // No readiness test; without Init, outcome hears NoAd at once.
    static void ShowRew(std::function<void()> action, AdOutcomeHandler outcome = nullptr);
    static void SetGDPR(bool a);  // consent metadata; nothing in the game calls it
    static void Describe(TypeInfo<SecondaryAdsManager>& t);

    // the network's calls, on the main thread
    void OnInitComplete();
    void OnInitFailed(PlacementInitError error, const std::string& message);
    void OnLoaded(const std::string& placementId);
    void OnLoadFailed(const std::string& placementId, PlacementLoadError error, const std::string& message);
    void OnShowFailed(const std::string& placementId, PlacementShowError error, const std::string& message);
    void OnShowStarted(const std::string& placementId);
    void OnShowClicked(const std::string& placementId);
    void OnShowCompleted(const std::string& placementId, PlacementShowState state);

private:
    class Relay;  // what the network holds and calls on its own thread

    bool rewIsLoaded = false;
    std::shared_ptr<Relay> relay;
    void ShowEnded(AdOutcome how);  // tells the show's caller, once
};
