/*
 * Simulates a network that hands out each loaded ad as an object with its own shared state.
 * LoadRewarded queues a callback that creates the state; Show claims it, queues the opening and
 * later reports the reward and the close through it. Game calls and worker callbacks meet in that
 * state, so its mutex guards the phase and the handler lists. Initialisation has to finish before
 * a load falls due, or the load fails.
 */
#include "engine/ads/UnitAdNetwork.h"

#include "engine/ads/AdNetworkCore.h"

#include <atomic>
#include <vector>

// Pending callbacks hold this by shared pointer, so a show goes on even if the game lets go of the
// ad object. The phase runs from Ready through Showing to Over, and Destroy can end it at any
// point.
struct UnitRewardedAd::State {
    enum class Phase { Ready, Showing, Over, Destroyed };
    std::mutex mutex;
    Phase phase = Phase::Ready;
    UnitAdResponse response;
    std::vector<std::function<void()>> closed;
    std::vector<std::function<void(UnitAdError)>> failed;

    bool Destroyed()
    {
        std::lock_guard lock(mutex);
        return phase == Phase::Destroyed;
    }
    // Handlers are copied under the lock and called outside it, because one that calls Destroy or
    // adds a handler takes the same mutex.
    void FireClosed()
    {
        std::vector<std::function<void()>> handlers;
        {
            std::lock_guard lock(mutex);
            if (phase == Phase::Destroyed) return;
            handlers = closed;
        }
        for (auto& h : handlers) h();
    }
    void FireFailed(const UnitAdError& error)
    {
        std::vector<std::function<void(UnitAdError)>> handlers;
        {
            std::lock_guard lock(mutex);
            if (phase == Phase::Destroyed) return;
            handlers = failed;
        }
        for (auto& h : handlers) h(error);
    }
};

namespace {
// Atomic because the worker's callbacks and the host's calls use these from different threads
// without a lock.
std::atomic<int> initialiseCalls{0};
std::atomic<bool> initialised{false};
std::atomic<int> loads{0};  // numbers the response ids
}  // namespace

AdNetworkCore& UnitCore()
{
    static AdNetworkCore core(1);
    return core;
}

void ResetUnitNetwork()
{
    initialiseCalls = 0;
    initialised = false;
    loads = 0;
}

std::string UnitAdResponse::ToString() const { return "response " + responseId + " from " + source; }

bool UnitRewardedAd::CanShow() const
{
    std::lock_guard lock(state->mutex);
    return state->phase == State::Phase::Ready;
}

void UnitRewardedAd::Show(std::function<void(UnitAdReward)> onReward)
{
    AdNetworkCore& core = UnitCore();
    std::shared_ptr<State> s = state;
    State::Phase was;
    {
        std::lock_guard lock(s->mutex);
        // Tested and claimed under one lock, so of two Show calls on a ready ad just one sees
        // Ready.
        was = s->phase;
        if (was == State::Phase::Ready) s->phase = State::Phase::Showing;
    }
    double opening = core.Delay(0.2, 0.2);
    // A repeated show fails with code 4 after the usual opening delay and does not disturb the
    // show that claimed the ad.
    if (was != State::Phase::Ready) {
        core.worker.After(opening, [s] { s->FireFailed({4, "the ad was shown already"}); });
        return;
    }
    if (core.fill == AdFill::FailShow) {
        core.worker.After(opening, [s] {
            {
                std::lock_guard lock(s->mutex);
                // Only Showing moves on, so an ad destroyed during the delay stays destroyed and
                // its failure handlers keep silent.
                if (s->phase == State::Phase::Showing) s->phase = State::Phase::Over;
            }
            s->FireFailed({5, "the ad could not be played"});
        });
        return;
    }
    AdShow show{UnitAdNetwork::kName, 0.58f, false};
    core.worker.After(opening, [&core, s, show, onReward] {
        // Destroyed while opening: the ad never reaches the screen.
        if (s->Destroyed()) return;
        core.Present(show, [&core, s, onReward](bool watched) {
            // Destroyed while on the screen: neither the reward nor the closed event follows.
            if (s->Destroyed()) return;
            {
                std::lock_guard lock(s->mutex);
                s->phase = State::Phase::Over;
            }
            if (watched && core.fill != AdFill::Skip && onReward) onReward({"continue", 1});
            s->FireClosed();
        });
    });
}

void UnitRewardedAd::Destroy()
{
    std::lock_guard lock(state->mutex);
    state->phase = State::Phase::Destroyed;
    // Dropping the handlers also frees whatever they captured, which could otherwise keep the
    // game's objects alive as long as this state.
    state->closed.clear();
    state->failed.clear();
}

UnitAdResponse UnitRewardedAd::ResponseInfo() const
{
    std::lock_guard lock(state->mutex);
    return state->response;
}

void UnitRewardedAd::OnFullScreenClosed(std::function<void()> handler)
{
    std::lock_guard lock(state->mutex);
    if (state->phase != State::Phase::Destroyed) state->closed.push_back(std::move(handler));
}

void UnitRewardedAd::OnFullScreenFailed(std::function<void(UnitAdError)> handler)
{
    std::lock_guard lock(state->mutex);
    if (state->phase != State::Phase::Destroyed) state->failed.push_back(std::move(handler));
}

void UnitAdNetwork::Initialise(std::function<void(bool ready)> onComplete)
{
    ++initialiseCalls;
    AdNetworkCore& core = UnitCore();
    core.worker.After(core.Delay(0.2, 0.5), [onComplete] {
        // Set before the handler runs, so a handler that checks or loads finds the network ready.
        initialised = true;
        if (onComplete) onComplete(true);
    });
}

void UnitAdNetwork::LoadRewarded(const std::string& adUnitId, const UnitAdRequest&, LoadHandler onLoaded)
{
    AdNetworkCore& core = UnitCore();
    core.worker.After(core.Delay(0.5, 1.5), [&core, adUnitId, onLoaded] {
        if (!onLoaded) return;
        if (!initialised) return onLoaded(nullptr, UnitAdError{1, "the network is not initialised"});
        if (adUnitId.empty()) return onLoaded(nullptr, UnitAdError{2, "no ad-unit id"});
        if (core.fill == AdFill::FailLoad) return onLoaded(nullptr, UnitAdError{3, "no ad to show for " + adUnitId});
        auto state = std::make_shared<UnitRewardedAd::State>();
        // Numbered from the counter after it is raised: the first ad after a reset is "unit-1",
        // the next "unit-2". Failed loads use no number.
        state->response = {"unit-" + std::to_string(++loads), "stand-in network"};
        onLoaded(std::make_shared<UnitRewardedAd>(state), std::nullopt);
    });
}

int UnitAdNetwork::InitialiseCalls() { return initialiseCalls; }
std::thread::id UnitAdNetwork::CallbackThread() { return UnitCore().worker.ThreadId(); }
