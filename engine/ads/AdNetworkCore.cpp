/*
 * Draws the networks' delays from a seeded generator and carries a show from a network's callback
 * to the main thread and back.
 */
#include "engine/ads/AdNetworkCore.h"

#include "engine/ads/AdNetworks.h"
#include "engine/core/MainThread.h"

void AdNetworkCore::Reset(AdFill f, double s)
{
    // Stopped before the lock is taken: a callback still running may be inside Delay, which needs
    // this mutex, and joining it while holding the mutex would deadlock.
    worker.Stop();
    std::lock_guard lock(mutex);
    fill = f;
    scale = s;
    rng.seed(seed);
}

double AdNetworkCore::Delay(double lo, double hi)
{
    std::lock_guard lock(mutex);
    return std::uniform_real_distribution<double>(lo, hi)(rng) * scale;
}

void AdNetworkCore::Present(const AdShow& show, std::function<void(bool watched)> done)
{
    double closing = Delay(0.05, 0.15);
    if (!AdNetworks::Screen()) {
        // Equal bounds draw exactly 3 s, then scaled.
        worker.After(Delay(AdScreen::kCountdown, AdScreen::kCountdown), [done] { done(true); });
        return;
    }
    MainThread::Post([this, show, done, closing] {
        AdScreen* screen = AdNetworks::Screen();
        if (!screen) return;
        screen->Present(
            show, [this, done, closing](bool watched) { worker.After(closing, [done, watched] { done(watched); }); });
    });
}
