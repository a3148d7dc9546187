#pragma once
// What both stand-ins share: their thread, fill mode and delays, and putting an ad on the screen.
// Internal to engine/ads.

#include "engine/ads/AdScreen.h"
#include "engine/ads/AdSettings.h"
#include "engine/ads/AdWorker.h"

#include <functional>
#include <mutex>
#include <random>

class AdNetworkCore {
public:
    explicit AdNetworkCore(unsigned seed) : seed(seed), rng(seed) {}

    AdWorker worker;
    AdFill fill = AdFill::Fill;
    bool installed = false;

    void Reset(AdFill f, double scale);  // back to a fresh network behaving so
    double Delay(double lo, double hi);  // seconds, drawn and scaled; any thread
    // Any thread: shows the ad on the main thread, then done(watched) runs on the worker shortly
    // after it closed. Without a screen the viewer watches it to the end, unseen.
    void Present(const AdShow& show, std::function<void(bool watched)> done);

private:
    unsigned seed;
    std::mutex mutex;
    std::mt19937 rng;
    double scale = 1;
};

AdNetworkCore& UnitCore();       // the first network's
AdNetworkCore& PlacementCore();  // the second network's
void ResetUnitNetwork();         // its ads and counters forgotten
void ResetPlacementNetwork();
