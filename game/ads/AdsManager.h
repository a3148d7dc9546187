#pragma once
// The game's one way to rewarded ads. It initialises both networks once a world, and shows each
// request on the network preferred this time when that one has an ad ready, else on the other; the
// preference flips after every request, shown or not. The alternation starts with the secondary.
// Init makes the world's AdsManager (WorldContext), an object that survives scene loads and holds
// the preference; the next world initialises afresh.

#include "engine/core/Behaviour.h"
#include "game/ads/AdOutcome.h"

#include <functional>

class AdsManager : public Behaviour {
public:
    bool adsType = false;  // preferred next: false the secondary network, true the primary

    static void Init();  // once per world; again: nothing
    // action runs once, on the main thread, if and when the viewer earns the reward. outcome hears,
    // on the main thread, how the request ended: at once when the network asked had no ad ready,
    // else when its show ends (a show that fails is NoAd too). True when the network asked had an ad
    // ready; false means nothing was shown and action never runs.
    static bool ShowRewardedAd(std::function<void()> action, AdOutcomeHandler outcome = nullptr);

    static void Describe(TypeInfo<AdsManager>& t);
};
