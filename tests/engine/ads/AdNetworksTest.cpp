// The two network stand-ins: what each fill mode does to a load and a show, the delays they keep on
// the engine's clock, and that every callback comes on the network's own thread.
#include "EngineFixture.h"

#include "engine/ads/AdNetworks.h"
#include "engine/ads/PlacementAdNetwork.h"
#include "engine/ads/UnitAdNetwork.h"

#include <mutex>

namespace {
// What the networks said, in order, as words; and whether each call came on their threads.
struct Heard {
    // Say runs on the networks' callback threads while the test thread reads through Words, so
    // both take this lock.
    std::mutex mutex;
    std::string words;
    bool onNetworkThread = true;
    // The caller passes the id of the thread it expects, because the two networks call back on
    // different threads. One call from elsewhere clears onNetworkThread for good; later correct
    // calls don't set it again.
    void Say(const std::string& w, std::thread::id networkThread)
    {
        std::lock_guard lock(mutex);
        if (std::this_thread::get_id() != networkThread) onNetworkThread = false;
        words += (words.empty() ? "" : " ") + w;
    }
    std::string Words()
    {
        std::lock_guard lock(mutex);
        return words;
    }
};

// One object takes all three listener roles, so initialise, load and show events land in a single
// ordered string that a test can compare whole.
class Listener : public PlacementInitListener, public PlacementLoadListener, public PlacementShowListener {
public:
    explicit Listener(Heard& h) : heard(h) {}
    void OnInitComplete() override { Say("init"); }
    void OnInitFailed(PlacementInitError, const std::string&) override { Say("init-failed"); }
    void OnLoaded(const std::string& p) override { Say("loaded:" + p); }
    void OnLoadFailed(const std::string&, PlacementLoadError, const std::string&) override { Say("load-failed"); }
    void OnShowFailed(const std::string&, PlacementShowError e, const std::string&) override
    {
        // Kept apart so the words tell a show with nothing loaded (not-ready, after a failed load)
        // from a loaded ad that fails to open (show-failed).
        Say(e == PlacementShowError::NotReady ? "not-ready" : "show-failed");
    }
    void OnShowStarted(const std::string&) override { Say("started"); }
    void OnShowClicked(const std::string&) override { Say("clicked"); }
    void OnShowCompleted(const std::string&, PlacementShowState s) override
    {
        Say(s == PlacementShowState::Completed ? "completed"
            : s == PlacementShowState::Skipped ? "skipped"
                                               : "undetermined");
    }

private:
    void Say(const std::string& w) { heard.Say(w, PlacementAdNetwork::CallbackThread()); }
    // Held by reference: the Heard must outlive every callback the listener can still receive.
    Heard& heard;
};

class AdNetworksTest : public EngineTest {
protected:
    // Comes before Initialise in each test here. A delayScale of 0.1 makes the delays a tenth as
    // long, so those tests can run far fewer seconds of frames.
    void Install(AdFill first, AdFill second, double delayScale = 1)
    {
        AdNetworks::Install({first, second, delayScale});
    }
};
}  // namespace

// Each pass drives both networks side by side through one fill mode. The ad-unit network loads
// from inside its initialise callback, while the placement network is loaded and shown by the test
// between runs of frames. With Skip, for example, the first still says closed but gives no reward,
// and the second ends in skipped.
TEST_F(AdNetworksTest, EachFillModeLoadsAndShowsAsItSays)
{
    struct Case {
        AdFill fill;
        const char* first;   // the ad-unit network: initialise, load, show
        const char* second;  // the placement network: the same
    } cases[] = {
        {AdFill::Fill, "init loaded reward closed", "init loaded:Rewarded started completed"},
        {AdFill::FailLoad, "init load-failed", "init load-failed not-ready"},
        {AdFill::FailShow, "init loaded failed", "init loaded:Rewarded show-failed"},
        {AdFill::Skip, "init loaded closed", "init loaded:Rewarded started skipped"},
    };
    for (const Case& c : cases) {
        Install(c.fill, c.fill);
        Heard first, second;
        auto say = [&first](const std::string& w) { first.Say(w, UnitAdNetwork::CallbackThread()); };
        // The ad is stored on the network's thread and picked up on the test's.
        std::mutex adMutex;
        std::shared_ptr<UnitRewardedAd> ad;
        UnitAdNetwork::Initialise([&](bool) {
            say("init");
            UnitAdNetwork::LoadRewarded("unit", {},
                                        [&](std::shared_ptr<UnitRewardedAd> a, std::optional<UnitAdError> e) {
                                            say(e ? "load-failed" : "loaded");
                                            // A failed load hands over no ad, so ad stays empty
                                            // and the show below is left out; that is why FailLoad
                                            // expects just "init load-failed" here.
                                            if (!a) return;
                                            // Both handlers are attached before the ad is handed
                                            // to the test, so a show can't start without them.
                                            a->OnFullScreenClosed([&] { say("closed"); });
                                            a->OnFullScreenFailed([&](UnitAdError) { say("failed"); });
                                            std::lock_guard lock(adMutex);
                                            ad = a;
                                        });
        });
        auto listener = std::make_shared<Listener>(second);
        PlacementAdNetwork::Initialise("game", false, listener);
        Run(2.1);  // the longest initialise and load
        PlacementAdNetwork::Load("Rewarded", listener);
        Run(1.6);
        // Asked for even when the load failed: that is what yields not-ready.
        PlacementAdNetwork::Show("Rewarded", listener);
        {
            std::lock_guard lock(adMutex);
            if (ad) ad->Show([&](UnitAdReward) { say("reward"); });
        }
        Run(4);  // opening, the countdown, closing
        EXPECT_EQ(first.Words(), c.first) << AdFillName(c.fill);
        EXPECT_EQ(second.Words(), c.second) << AdFillName(c.fill);
        EXPECT_TRUE(first.onNetworkThread && second.onNetworkThread) << AdFillName(c.fill);
        EXPECT_NE(UnitAdNetwork::CallbackThread(), PlacementAdNetwork::CallbackThread());
        Engine::Shutdown();  // a fresh world and fresh networks for the next mode
        Engine::Init();
    }
}

TEST_F(AdNetworksTest, DelaysFollowTheEngineClockAndTheirScale)
{
    // At scale 0.1 nothing may be heard after 0.018 s, and init must have come by 0.06 s.
    struct Case {
        double scale;
        double tooEarly, byThen;  // seconds of frames: initialised not yet, and surely
    } cases[] = {{1, 0.18, 0.52}, {0.1, 0.018, 0.06}};
    for (const Case& c : cases) {
        Install(AdFill::Fill, AdFill::Fill, c.scale);
        Heard heard;
        UnitAdNetwork::Initialise([&](bool) { heard.Say("init", UnitAdNetwork::CallbackThread()); });
        // Steps of 2 ms, since the shorter wait of 0.018 s is less than one frame of 0.02 s.
        Run(c.tooEarly, 0.002);
        EXPECT_EQ(heard.Words(), "") << c.scale;
        // Runs just the remainder, so the total is byThen: 0.18 + 0.34 = 0.52 s at full scale.
        Run(c.byThen - c.tooEarly, 0.002);
        EXPECT_EQ(heard.Words(), "init") << c.scale;
        Engine::Shutdown();
        Engine::Init();
    }
}

TEST_F(AdNetworksTest, AShowOnlyComesOnceAndADestroyedAdSaysNothing)
{
    Install(AdFill::Fill, AdFill::Fill, 0.1);
    Heard heard;
    auto say = [&heard](const std::string& w) { heard.Say(w, UnitAdNetwork::CallbackThread()); };
    std::mutex m;
    std::vector<std::shared_ptr<UnitRewardedAd>> ads;
    UnitAdNetwork::Initialise([](bool) {});
    Run(0.1);
    for (int i = 0; i < 2; ++i)
        UnitAdNetwork::LoadRewarded("unit", {}, [&](std::shared_ptr<UnitRewardedAd> a, std::optional<UnitAdError>) {
            // No null check is needed, as the Fill mode installed above makes both loads succeed.
            a->OnFullScreenClosed([&] { say("closed"); });
            a->OnFullScreenFailed([&](UnitAdError) { say("failed"); });
            std::lock_guard lock(m);
            ads.push_back(a);
        });
    Run(0.2);
    ASSERT_EQ(ads.size(), 2u);
    EXPECT_NE(ads[0]->ResponseInfo().responseId, ads[1]->ResponseInfo().responseId);
    ads[0]->Show(nullptr);
    // The ad is used up as soon as Show is called, before another frame runs.
    EXPECT_FALSE(ads[0]->CanShow());
    ads[0]->Show(nullptr);  // a second show of the same ad fails
    ads[1]->Show(nullptr);
    // Destroyed before any frame has run since its show, so its closed is not heard. The one
    // closed below belongs to the first ad, and failed precedes it because the refused second show
    // doesn't wait for the first to finish.
    ads[1]->Destroy();
    Run(1);
    EXPECT_EQ(heard.Words(), "failed closed");
}

TEST_F(AdNetworksTest, TheSecondNetworkNeedsAGameIdAndKeepsMetaData)
{
    Install(AdFill::Fill, AdFill::Fill, 0.1);
    Heard heard;
    auto listener = std::make_shared<Listener>(heard);
    PlacementAdNetwork::Initialise("", false, listener);
    Run(0.1);
    // With no successful initialise behind it, the load fails even though the fill mode is Fill.
    PlacementAdNetwork::Load("Rewarded", listener);
    Run(0.2);
    EXPECT_EQ(heard.Words(), "init-failed load-failed");
    PlacementMetaData gdpr("gdpr");
    gdpr.Set("consent", "false");
    PlacementAdNetwork::SetMetaData(gdpr);
    EXPECT_EQ(PlacementAdNetwork::MetaData("gdpr"), (std::map<std::string, std::string>{{"consent", "false"}}));
    // The attempt with the empty id counts too, although it failed.
    EXPECT_EQ(PlacementAdNetwork::InitialiseCalls(), 1);
}

TEST(AdSettings, FillModesByName)
{
    for (AdFill f : {AdFill::Fill, AdFill::FailLoad, AdFill::FailShow, AdFill::Skip}) {
        AdFill back = AdFill::Fill;
        EXPECT_TRUE(ParseAdFill(AdFillName(f), back));
        EXPECT_EQ(back, f);
    }
    // Starts as Skip so that a refused name which still wrote Fill would show up; a failed parse
    // must leave the value alone.
    AdFill out = AdFill::Skip;
    EXPECT_FALSE(ParseAdFill("Fill", out));
    EXPECT_FALSE(ParseAdFill("", out));
    EXPECT_EQ(out, AdFill::Skip);
}
