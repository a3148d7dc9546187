/*
 * Keeps one rewarded ad in hand: initialising leads to a load, and a show that closes or fails
 * leads to the next. The network's callbacks post to the main thread, so rewardedAd is replaced
 * there.
 */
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
            // Captured by value, since the job runs after this callback's parameters are gone. The
            // shared pointer keeps the ad alive until then.
            MainThread::Post([ad, error] {
                if (!ad || error) {
                    Log::Warning("PrimaryAdsManager: the rewarded ad failed to load: " +
                                 (error ? error->message : std::string("no ad came back")));
                    return;
                }
                Log::Info("PrimaryAdsManager: rewarded ad loaded, " + ad->ResponseInfo().ToString());
                rewardedAd = ad;
                // Either ending posts LoadRewarded, which destroys this ad before asking for
                // another.
                ad->OnFullScreenFailed([](UnitAdError) { MainThread::Post(LoadRewarded); });
                ad->OnFullScreenClosed([] { MainThread::Post(LoadRewarded); });
            });
        });
}

bool PrimaryAdsManager::RewIsLoaded() { return rewardedAd && rewardedAd->CanShow(); }

void PrimaryAdsManager::ShowRewarded(std::function<void()> action)
{
    if (!RewIsLoaded()) return;
    rewardedAd->Show([action](UnitAdReward) {
        // An empty std::function would throw when called, so it is not posted.
        if (action) MainThread::Post(action);
    });
}
