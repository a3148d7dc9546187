/*
 * Listens to a network through Relay, which turns its calls into main-thread calls on the world's
 * instance. Initialisation leads to a load, OnLoaded marks the placement ready, and ShowRew stores
 * the caller's callbacks for the show to come. OnShowStarted takes the ready mark away, and the
 * end of the show, completed or failed, asks for the next load and then tells the caller.
 */
#include "game/ads/SecondaryAdsManager.h"

#include "engine/ads/PlacementAdNetwork.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"

#include <memory>

// What the network holds and calls on its own thread: every call goes to the main thread, where
// it reaches the world's instance if the listener object still lives.
class SecondaryAdsManager::Relay : public PlacementInitListener,
                                   public PlacementLoadListener,
                                   public PlacementShowListener {
public:
    void OnInitComplete() override
    {
        To([](SecondaryAdsManager& m) { m.OnInitComplete(); });
    }
    void OnInitFailed(PlacementInitError e, const std::string& msg) override
    {
        // The message is captured by value, because the network's reference need not outlive this
        // call while the posted work runs later.
        To([e, msg](SecondaryAdsManager& m) { m.OnInitFailed(e, msg); });
    }
    void OnLoaded(const std::string& p) override
    {
        To([p](SecondaryAdsManager& m) { m.OnLoaded(p); });
    }
    void OnLoadFailed(const std::string& p, PlacementLoadError e, const std::string& msg) override
    {
        To([p, e, msg](SecondaryAdsManager& m) { m.OnLoadFailed(p, e, msg); });
    }
    void OnShowFailed(const std::string& p, PlacementShowError e, const std::string& msg) override
    {
        To([p, e, msg](SecondaryAdsManager& m) { m.OnShowFailed(p, e, msg); });
    }
    void OnShowStarted(const std::string& p) override
    {
        To([p](SecondaryAdsManager& m) { m.OnShowStarted(p); });
    }
    void OnShowClicked(const std::string& p) override
    {
        To([p](SecondaryAdsManager& m) { m.OnShowClicked(p); });
    }
    void OnShowCompleted(const std::string& p, PlacementShowState s) override
    {
        To([p, s](SecondaryAdsManager& m) { m.OnShowCompleted(p, s); });
    }

private:
    // The instance is looked up when the posted work runs, not when the network calls. Relay holds
    // no pointer to it, so a call that outlives the world is dropped.
    template <class F>
    static void To(F call)
    {
        MainThread::Post([call] {
            if (SecondaryAdsManager* m = WorldContext::Get<SecondaryAdsManager>()) call(*m);
        });
    }
};

void SecondaryAdsManager::Describe(TypeInfo<SecondaryAdsManager>& t) { t.InWorld<SecondaryAdsManager>(); }

bool SecondaryAdsManager::RewIsLoaded()
{
    const SecondaryAdsManager* m = WorldContext::Get<SecondaryAdsManager>();
    return m && m->rewIsLoaded;
}

void SecondaryAdsManager::Init()
{
    if (WorldContext::Get<SecondaryAdsManager>()) return;
    GameObject* holder = GameObject::Create("SecondaryAdsManager");
    Engine::DontDestroyOnLoad(*holder);
    SecondaryAdsManager* m = holder->AddComponent<SecondaryAdsManager>();
    // Made before Initialise, which takes it as its listener; the later Load and Show calls pass
    // the same one.
    m->relay = std::make_shared<Relay>();
    PlacementAdNetwork::Initialise(GAME_ID, false, m->relay);
}

void SecondaryAdsManager::ShowRew(std::function<void()> action, AdOutcomeHandler outcome)
{
    SecondaryAdsManager* m = WorldContext::Get<SecondaryAdsManager>();
    if (!m) {
        if (outcome) outcome(AdOutcome::NoAd);
        return;
    }
    // Both are stored before Show, because the show's callbacks read them from the members.
    m->rewAction = std::move(action);
    m->rewOutcome = std::move(outcome);
    PlacementAdNetwork::Show(REW_ID, m->relay);
}

void SecondaryAdsManager::ShowEnded(AdOutcome how)
{
    // Emptied before the call: a second ending finds no handler and tells nobody, and a handler
    // that asks for another show keeps the outcome it has just stored.
    AdOutcomeHandler outcome = std::move(rewOutcome);
    rewOutcome = nullptr;
    if (outcome) outcome(how);
}

void SecondaryAdsManager::SetGDPR(bool a)
{
    // The consent value travels as the text "true" or "false", not as a bool.
    PlacementMetaData gdpr("gdpr");
    gdpr.Set("consent", a ? "true" : "false");
    PlacementAdNetwork::SetMetaData(gdpr);
}

void SecondaryAdsManager::OnInitComplete() { PlacementAdNetwork::Load(REW_ID, relay); }

void SecondaryAdsManager::OnInitFailed(PlacementInitError, const std::string& message)
{
    // No load follows a failed initialisation, so RewIsLoaded stays false and AdsManager turns to
    // the primary when this network is preferred.
    Log::Warning("SecondaryAdsManager: the network failed to initialise: " + message);
}

void SecondaryAdsManager::OnLoaded(const std::string& placementId)
{
    // Other placements are ignored, since the flag speaks for REW_ID alone.
    if (placementId == REW_ID) rewIsLoaded = true;
}

void SecondaryAdsManager::OnLoadFailed(const std::string& placementId, PlacementLoadError, const std::string& message)
{
    Log::Warning("SecondaryAdsManager: the rewarded ad " + placementId + " failed to load: " + message);
}

// A placement whose show failed is no longer counted as ready (else every later request would go to
// it and fail the same way); it is loaded again, as after any show.
void SecondaryAdsManager::OnShowFailed(const std::string& placementId, PlacementShowError, const std::string& message)
{
    Log::Warning("SecondaryAdsManager: the rewarded ad " + placementId + " failed to show: " + message);
    if (placementId != REW_ID) return;
    // Cleared here as well as in OnShowStarted, as a show can fail without having started. It
    // comes before Load, so that the new load's OnLoaded is what sets it again.
    rewIsLoaded = false;
    PlacementAdNetwork::Load(placementId, relay);
    ShowEnded(AdOutcome::NoAd);
}

void SecondaryAdsManager::OnShowStarted(const std::string& placementId)
{
    if (placementId == REW_ID) rewIsLoaded = false;
}

void SecondaryAdsManager::OnShowClicked(const std::string&) {}

void SecondaryAdsManager::OnShowCompleted(const std::string& placementId, PlacementShowState state)
{
    // A skipped show gives earned false: the action is not run and the caller hears NotRewarded.
    const bool earned = state == PlacementShowState::Completed && placementId == REW_ID;
    // The reward runs before ShowEnded, so a caller that hears Rewarded can count on its action
    // having run.
    if (earned && rewAction) rewAction();
    PlacementAdNetwork::Load(placementId, relay);
    // The end of another placement's show leaves the waiting caller's outcome in place.
    if (placementId == REW_ID) ShowEnded(earned ? AdOutcome::Rewarded : AdOutcome::NotRewarded);
}
