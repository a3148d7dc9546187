#pragma once
// Where a network's full-screen ad is shown. The network asks on the main thread and is told, on
// the main thread, when the viewer closed it and whether they watched it to the end.

#include <functional>
#include <string>

struct AdShow {
    std::string network;     // the network's name, shown on the ad
    float hue = 0;           // 0..1, the colour of the network's card
    bool skippable = false;  // the viewer may close it before the countdown ends
};

class AdScreen {
public:
    static constexpr float kCountdown = 3;  // real seconds before the reward is earned

    virtual ~AdScreen() = default;
    // Puts the ad up; closed(watched) runs once, on the main thread, when it comes down.
    virtual void Present(const AdShow& show, std::function<void(bool watched)> closed) = 0;
    virtual bool Showing() const = 0;  // an ad is up
};
