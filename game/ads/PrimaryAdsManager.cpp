#include "game/ads/PrimaryAdsManager.h"

#include "engine/ads/UnitAdNetwork.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"

void PrimaryAdsManager::Init()
{
    if (isInit) return;
    UnitAdNetwork::Initialise([](bool) { MainThread::Post(LoadRewarded); });
    isInit = true;
}

void PrimaryAdsManager::LoadRewarded()
{
    if (rewardedAd) {
        rewardedAd->Destroy();
        rewardedAd = nullptr;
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
                rewardedAd = ad;
                ad->OnFullScreenFailed([](UnitAdError error) { MainThread::Post([error] { ShowEnded(error); }); });
                ad->OnFullScreenClosed([] { MainThread::Post([] { ShowEnded(std::nullopt); }); });
            });
        });
}

bool PrimaryAdsManager::RewIsLoaded() { return rewardedAd && rewardedAd->CanShow(); }

void PrimaryAdsManager::ShowRewarded(std::function<void()> action, AdOutcomeHandler outcome)
{
    if (!RewIsLoaded()) {
        if (outcome) outcome(AdOutcome::NoAd);
        return;
    }
    showOutcome = std::move(outcome);
    rewarded = false;
    // The network gives the reward before it reports the close, and both reach the main thread in
    // that order, so the close knows whether the show earned it.
    rewardedAd->Show([action](UnitAdReward) {
        MainThread::Post([action] {
            rewarded = true;
            if (action) action();
        });
    });
}

void PrimaryAdsManager::ShowEnded(const std::optional<UnitAdError>& failure)
{
    if (failure) Log::Warning("PrimaryAdsManager: the rewarded ad failed to show: " + failure->message);
    AdOutcomeHandler outcome = std::move(showOutcome);
    showOutcome = nullptr;
    const AdOutcome how = failure ? AdOutcome::NoAd : rewarded ? AdOutcome::Rewarded : AdOutcome::NotRewarded;
    rewarded = false;
    LoadRewarded();
    if (outcome) outcome(how);
}

void PrimaryAdsManager::ResetStatics()
{
    isInit = false;
    rewardedAd = nullptr;
    REW_ID = kDefaultRewId;
    showOutcome = nullptr;
    rewarded = false;
}
