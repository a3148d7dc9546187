#pragma once
// The first ad network's SDK, as a local stand-in: rewarded ads loaded for an ad-unit id. Every
// handler and event runs on the network's own thread after a delay like a real network's
// (initialise 0.2-0.5 s, load 0.5-1.5 s, a show opens in 0.2 s); AdSettings::first says what it does.
// Its ads cannot be skipped: the close button comes when the countdown ends.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

struct UnitAdError {
    int code = 0;
    std::string message;
};

struct UnitAdRequest {};  // a default request: no keywords, no extras

struct UnitAdReward {
    std::string type;
    double amount = 0;
};

struct UnitAdResponse {
    std::string responseId;
    std::string source;
    std::string ToString() const;  // one line for the log
};

// One loaded rewarded ad, held by shared pointer. A show happens once; its events fire on the
// network's thread, the reward before the closed event.
class UnitRewardedAd {
public:
    struct State;
    explicit UnitRewardedAd(std::shared_ptr<State> s) : state(std::move(s)) {}

    bool CanShow() const;  // loaded, not shown yet, not destroyed
    void Show(std::function<void(UnitAdReward)> onReward);
    void Destroy();  // nothing of it fires afterwards
    UnitAdResponse ResponseInfo() const;
    void OnFullScreenClosed(std::function<void()> handler);             // adds a handler
    void OnFullScreenFailed(std::function<void(UnitAdError)> handler);  // adds a handler

private:
    std::shared_ptr<State> state;
};

class UnitAdNetwork {
public:
    static constexpr const char* kName = "Lantern Ads";
    using LoadHandler = std::function<void(std::shared_ptr<UnitRewardedAd> ad, std::optional<UnitAdError> error)>;

    static void Initialise(std::function<void(bool ready)> onComplete);
    static void LoadRewarded(const std::string& adUnitId, const UnitAdRequest& request, LoadHandler onLoaded);

    // The host's side, not the SDK's: what tests look at.
    static int InitialiseCalls();
    static std::thread::id CallbackThread();
};
