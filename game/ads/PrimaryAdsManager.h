#pragma once
// The first ad network: one rewarded ad for the ad unit REW_ID, loaded after initialising and
// again after every show that closed or failed. A failed load or show is logged; a failed load is
// not retried. Init makes the world's PrimaryAdsManager (WorldContext), an object that survives
// scene loads and holds the loaded ad and the show under way; the static calls act on it.

#include "engine/core/Behaviour.h"
#include "game/ads/AdOutcome.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class UnitRewardedAd;
struct UnitAdError;

class PrimaryAdsManager : public Behaviour {
public:
    static constexpr const char* kDefaultRewId = "mf-rewarded-continue";

    // The ad unit, from data/Ads.json when the ads initialise (configuration, not world state).
    static inline std::string REW_ID = kDefaultRewId;

    std::shared_ptr<UnitRewardedAd> rewardedAd;  // the loaded ad, or none

    static void Init();          // once per world; the network's completion loads the first ad
    static void LoadRewarded();  // the held ad destroyed, a new one asked for
    static bool RewIsLoaded();   // an ad is held and can be shown
    // Only when RewIsLoaded (else outcome hears NoAd at once); action on the reward, outcome when
    // the show ends.
    static void ShowRewarded(std::function<void()> action, AdOutcomeHandler outcome = nullptr);

    static void Describe(TypeInfo<PrimaryAdsManager>& t);

private:
    static void ShowEnded(const std::optional<UnitAdError>& failure);  // closed, or failed; loads anew
    AdOutcomeHandler showOutcome;                                      // the show under way's caller
    bool rewarded = false;                                             // the show under way has earned its reward
};
