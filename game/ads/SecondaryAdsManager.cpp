/*
 * Runs the second network through a listener object and a relay. Init creates both and starts the
 * network; its completion loads the placement, OnLoaded marks it ready, and a finished show pays
 * the reward and loads again. The relay moves each network call to the main thread, where the flag
 * and the stored action are changed.
 */
#include "game/ads/SecondaryAdsManager.h"

#include "engine/ads/PlacementAdNetwork.h"
#include "engine/core/Engine.h"
#include "engine/core/MainThread.h"

#include <memory>

namespace {
// What the network holds and calls on its own thread: every call goes to the main thread, where
// it reaches the instance if the listener object still lives.
class Relay : public PlacementInitListener, public PlacementLoadListener, public PlacementShowListener {
public:
    void OnInitComplete() override
    {
        To([](SecondaryAdsManager& m) { m.OnInitComplete(); });
    }
    void OnInitFailed(PlacementInitError e, const std::string& msg) override
    {
        // The message is copied into the lambda, because the reference may not outlive this call
        // while the job waits. The other handlers copy their strings for the same reason.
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
    template <class F>
    static void To(F call)
    {
        MainThread::Post([call] {
            // The instance is looked up when the job runs, not when it is posted, so a call that
            // finds no listener object is dropped.
            if (SecondaryAdsManager* m = SecondaryAdsManager::instance.Get()) call(*m);
        });
    }
};

// The one shared relay, null until Init and again after ResetStatics.
std::shared_ptr<Relay>& relay()
{
    static std::shared_ptr<Relay> r;
    return r;
}
}  // namespace

void SecondaryAdsManager::Init()
{
    if (init) return;
    GameObject* holder = GameObject::Create("SecondaryAdsManager");
    // A scene change would otherwise take the listener with it, and later network calls would
    // reach nobody.
    Engine::DontDestroyOnLoad(*holder);
    instance = holder->AddComponent<SecondaryAdsManager>();
    // The instance and the relay must both exist before Initialise, which is given the relay and
    // may report back through it.
    relay() = std::make_shared<Relay>();
    PlacementAdNetwork::Initialise(GAME_ID, false, relay());
    init = true;
}

void SecondaryAdsManager::ShowRew(std::function<void()> action)
{
    // Stored before the show starts, so the completion callback finds it. There is one slot: a
    // second request replaces the first one's action.
    rewAction = std::move(action);
    PlacementAdNetwork::Show(REW_ID, relay());
}

void SecondaryAdsManager::SetGDPR(bool a)
{
    PlacementMetaData gdpr("gdpr");
    // Consent travels as the text "true" or "false", not as a bool.
    gdpr.Set("consent", a ? "true" : "false");
    PlacementAdNetwork::SetMetaData(gdpr);
}

void SecondaryAdsManager::ResetStatics()
{
    // Forgets the listener without destroying its object; relay jobs still waiting then find no
    // instance.
    instance = nullptr;
    init = false;
    rewAction = nullptr;
    rewIsLoaded = false;
    GAME_ID = kDefaultGameId;
    relay() = nullptr;
}

void SecondaryAdsManager::OnInitComplete() { PlacementAdNetwork::Load(REW_ID, relay()); }
void SecondaryAdsManager::OnInitFailed(PlacementInitError, const std::string&) {}

void SecondaryAdsManager::OnLoaded(const std::string& placementId)
{
    // Readiness is tracked for REW_ID alone; another placement leaves the flag as it was.
    if (placementId == REW_ID) rewIsLoaded = true;
}

void SecondaryAdsManager::OnLoadFailed(const std::string&, PlacementLoadError, const std::string&) {}
void SecondaryAdsManager::OnShowFailed(const std::string&, PlacementShowError, const std::string&) {}

void SecondaryAdsManager::OnShowStarted(const std::string& placementId)
{
    // Cleared at the start of the show, so RewIsLoaded stays false until a new load arrives.
    if (placementId == REW_ID) rewIsLoaded = false;
}

void SecondaryAdsManager::OnShowClicked(const std::string&) {}

void SecondaryAdsManager::OnShowCompleted(const std::string& placementId, PlacementShowState state)
{
    // The reward needs all three: a state of Completed, the right placement and an action. A show
    // that ended in another state pays nothing but still loads its placement again below.
    if (state == PlacementShowState::Completed && placementId == REW_ID && rewAction) rewAction();
    PlacementAdNetwork::Load(placementId, relay());
}
