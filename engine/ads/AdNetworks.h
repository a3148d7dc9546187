#pragma once
// The two ad-network stand-ins as one engine service: Install starts their threads with the
// settings and the screen their ads show on, and adds the step that moves their clocks to the
// engine's real time at the start of every frame; the world's end stops them.

#include "engine/ads/AdScreen.h"
#include "engine/ads/AdSettings.h"

#include <memory>

class AdNetworks {
public:
    // again: nothing. screen null: no ad is drawn, and each viewer watches to the end unseen.
    static void Install(const AdSettings& settings, std::unique_ptr<AdScreen> screen = nullptr);
    static bool Installed();
    static void Shutdown();               // stops both threads, forgets every ad; the world's end does it
    static void Tick(double now);         // both clocks to now; returns once what fell due was delivered
    static AdScreen* Screen();            // nullptr: none
    static const AdSettings& Settings();  // as installed
};
