/*
 * Runs a cycle of load, show and reload for one rewarded ad. Init's completion asks for the first
 * load, a loaded ad is stored with its close and failure handlers, and ShowEnded reports the
 * result after asking for the next load. Network callbacks are posted to the main thread, where
 * the instance is looked up afresh, so one that arrives after the world has ended finds none and
 * stops.
 */
#include "game/ads/PrimaryAdsManager.h"

#include "engine/ads/UnitAdNetwork.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"

void PrimaryAdsManager::Describe(TypeInfo<PrimaryAdsManager>& t) { t.InWorld<PrimaryAdsManager>(); }

void PrimaryAdsManager::Init()
{
    if (WorldContext::Get<PrimaryAdsManager>()) return;
    GameObject* holder = GameObject::Create("PrimaryAdsManager");
    Engine::DontDestroyOnLoad(*holder);
    holder->AddComponent<PrimaryAdsManager>();
    UnitAdNetwork::Initialise([](bool) { MainThread::Post(LoadRewarded); });
}

void PrimaryAdsManager::LoadRewarded()
{
    PrimaryAdsManager* m = WorldContext::Get<PrimaryAdsManager>();
    if (!m) return;
    // From here until the new ad arrives RewIsLoaded is false, so a request in between hears NoAd.
    if (m->rewardedAd) {
        m->rewardedAd->Destroy();
        m->rewardedAd = nullptr;
    }
    UnitAdNetwork::LoadRewarded(
        REW_ID, UnitAdRequest{}, [](std::shared_ptr<UnitRewardedAd> ad, std::optional<UnitAdError> error) {
            MainThread::Post([ad, error] {
                if (!ad || error) {
                    Log::Warning("PrimaryAdsManager: the rewarded ad failed to load: " +
                                 (error ? error->message : std::string("no ad came back")));
                    return;
                }
                Log::Info("PrimaryAdsManager: rewarded ad loaded, " + ad->ResponseInfo().ToString());
                PrimaryAdsManager* m = WorldContext::Get<PrimaryAdsManager>();
                if (!m) return;
                m->rewardedAd = ad;
                // Both endings meet in ShowEnded: an error means the show failed, nullopt that it
                // was closed.
                ad->OnFullScreenFailed([](UnitAdError error) { MainThread::Post([error] { ShowEnded(error); }); });
                ad->OnFullScreenClosed([] { MainThread::Post([] { ShowEnded(std::nullopt); }); });
            });
        });
}

bool PrimaryAdsManager::RewIsLoaded()
{
    const PrimaryAdsManager* m = WorldContext::Get<PrimaryAdsManager>();
    return m && m->rewardedAd && m->rewardedAd->CanShow();
}

void PrimaryAdsManager::ShowRewarded(std::function<void()> action, AdOutcomeHandler outcome)
{
    if (!RewIsLoaded()) {
        if (outcome) outcome(AdOutcome::NoAd);
        return;
    }
    PrimaryAdsManager& m = *WorldContext::Get<PrimaryAdsManager>();
    // Stored before Show, since the reward and the ending read this state when they arrive.
    m.showOutcome = std::move(outcome);
    m.rewarded = false;
    // The network gives the reward before it reports the close, and both reach the main thread in
    // that order, so the close knows whether the show earned it.
    m.rewardedAd->Show([action](UnitAdReward) {
        MainThread::Post([action] {
            if (PrimaryAdsManager* m = WorldContext::Get<PrimaryAdsManager>()) m->rewarded = true;
            if (action) action();
        });
    });
}

void PrimaryAdsManager::ShowEnded(const std::optional<UnitAdError>& failure)
{
    if (failure) Log::Warning("PrimaryAdsManager: the rewarded ad failed to show: " + failure->message);
    PrimaryAdsManager* m = WorldContext::Get<PrimaryAdsManager>();
    if (!m) return;
    // Taken out of the member before it is called, so a handler that starts another show can store
    // its own outcome without this call wiping it.
    AdOutcomeHandler outcome = std::move(m->showOutcome);
    m->showOutcome = nullptr;
    // A failure outranks the reward flag: a failed show reports NoAd even if rewarded was set.
    const AdOutcome how = failure ? AdOutcome::NoAd : m->rewarded ? AdOutcome::Rewarded : AdOutcome::NotRewarded;
    m->rewarded = false;
    LoadRewarded();
    if (outcome) outcome(how);
}
