#pragma once
// The first ad network: one rewarded ad for the ad unit REW_ID, loaded after initialising and
// again after every show that closed or failed. A failed load or show is logged; a failed load is
// not retried.

#include "game/ads/AdOutcome.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class UnitRewardedAd;
struct UnitAdError;

class PrimaryAdsManager {
public:
    static constexpr const char* kDefaultRewId = "mf-rewarded-continue";

    static inline bool isInit = false;                         // initialising was asked for
    static inline std::shared_ptr<UnitRewardedAd> rewardedAd;  // the loaded ad, or none
    static inline std::string REW_ID = kDefaultRewId;          // the ad unit, from data/Ads.json

    static void Init();          // once; the network's completion loads the first ad
    static void LoadRewarded();  // the held ad destroyed, a new one asked for
    static bool RewIsLoaded();   // an ad is held and can be shown
    // Only when RewIsLoaded (else outcome hears NoAd at once); action on the reward, outcome when
    // the show ends.
    static void ShowRewarded(std::function<void()> action, AdOutcomeHandler outcome = nullptr);
    static void ResetStatics();

private:
    static void ShowEnded(const std::optional<UnitAdError>& failure);  // closed, or failed; loads anew
    static inline AdOutcomeHandler showOutcome;                        // the show under way's caller
    static inline bool rewarded = false;                               // the show under way has earned its reward
};
