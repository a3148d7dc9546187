#pragma once
// How a rewarded request ended, as its caller hears it on the main thread.

#include <functional>

enum class AdOutcome {
    Rewarded,     // watched to the end: the reward's action has run
    NotRewarded,  // shown but skipped or closed early
    NoAd,         // nothing was shown: no ad ready, or the show failed
};

using AdOutcomeHandler = std::function<void(AdOutcome)>;
