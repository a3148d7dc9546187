#pragma once
// The first ad network: one rewarded ad for the ad unit REW_ID, loaded after initialising and
// again after every show that closed or failed. A failed load is logged and not retried.

#include <functional>
#include <memory>
#include <string>

class UnitRewardedAd;

class PrimaryAdsManager {
public:
    static constexpr const char* kDefaultRewId = "mf-rewarded-continue";

    static inline bool isInit = false;                         // initialising was asked for
    static inline std::shared_ptr<UnitRewardedAd> rewardedAd;  // the loaded ad, or none
    static inline std::string REW_ID = kDefaultRewId;          // the ad unit, from data/Ads.json

    static void Init();                                      // once; the network's completion loads the first ad
    static void LoadRewarded();                              // the held ad destroyed, a new one asked for
    static bool RewIsLoaded();                               // an ad is held and can be shown
    static void ShowRewarded(std::function<void()> action);  // only when RewIsLoaded; action on the reward
};
