// Rewarded ads over the two networks: which network each request goes to, what a skipped or failed
// show leaves, initialising once, and every network call acting on the main thread only.
#include "EngineFixture.h"

#include "engine/ads/AdNetworks.h"
#include "engine/ads/PlacementAdNetwork.h"
#include "engine/ads/UnitAdNetwork.h"
#include "engine/core/MainThread.h"
#include "engine/data/Resources.h"
#include "game/ads/AdsManager.h"
#include "game/ads/PrimaryAdsManager.h"
#include "game/ads/SecondaryAdsManager.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {
// The networks at a tenth of their delays (initialise within 0.05 s, load 0.15 s, a show 0.32 s),
// with no screen: each viewer watches to the end unless the network is told to skip.
class AdsTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Resources::SetRoots({MF_SOURCE_DIR "/assets"});
    }
    void Install(AdFill first = AdFill::Fill, AdFill second = AdFill::Fill)
    {
        AdNetworks::Install({first, second, 0.1});
        AdsManager::Init();
        Run(0.3);  // both initialised and loaded (or failed to)
    }
    // One request, run until it has ended: which network was asked, 'P' or 'S', in lower case when it
    // had no ad ready. How it ended goes to `outcomes`: R rewarded, S skipped, N no ad shown.
    char Request()
    {
        WorldContext::Get<SecondaryAdsManager>()->rewAction = nullptr;
        bool ready = AdsManager::ShowRewardedAd(
            [this] {
                ++rewards;
                rewardThreads.push_back(std::this_thread::get_id());
            },
            [this](AdOutcome how) {
                outcomes += Letter(how);
                EXPECT_EQ(how == AdOutcome::Rewarded, rewards > rewardsBefore) << "the reward came first";
            });
        rewardsBefore = rewards;
        char asked = WorldContext::Get<SecondaryAdsManager>()->rewAction ? 'S' : 'P';
        Run(0.6);  // shown, closed and loaded again
        return ready ? asked : char(std::tolower(asked));
    }
    static char Letter(AdOutcome how)
    {
        return how == AdOutcome::Rewarded ? 'R' : how == AdOutcome::NotRewarded ? 'S' : 'N';
    }
    int rewards = 0, rewardsBefore = 0;
    std::string outcomes;
    std::vector<std::thread::id> rewardThreads;
};
}  // namespace

TEST_F(AdsTest, RequestsAlternateAndFallBackToTheNetworkThatIsReady)
{
    struct Case {
        const char* what;
        AdFill first, second;
        bool adsType;
        const char* asked;  // by request
        int rewards;
        const char* outcomes;  // by request, as the caller heard them
    } cases[] = {
        {"both ready", AdFill::Fill, AdFill::Fill, false, "SPS", 3, "RRR"},
        {"primary preferred, only the secondary ready", AdFill::FailLoad, AdFill::Fill, true, "S", 1, "R"},
        {"secondary preferred, only the primary ready", AdFill::Fill, AdFill::FailLoad, false, "P", 1, "R"},
        {"neither ready", AdFill::FailLoad, AdFill::FailLoad, false, "ps", 0, "NN"},
    };
    for (const Case& c : cases) {
        Install(c.first, c.second);
        WorldContext::Get<AdsManager>()->adsType = c.adsType;
        std::string asked;
        for (size_t i = 0; i < std::strlen(c.asked); ++i) {
            bool before = WorldContext::Get<AdsManager>()->adsType;
            asked += Request();
            EXPECT_NE(WorldContext::Get<AdsManager>()->adsType, before)
                << c.what << ": the preference flips every time";
        }
        EXPECT_EQ(asked, c.asked) << c.what;
        EXPECT_EQ(rewards, c.rewards) << c.what;
        EXPECT_EQ(outcomes, c.outcomes) << c.what;
        rewards = 0;
        outcomes.clear();
        Engine::Shutdown();
        Engine::Init();
    }
}

TEST_F(AdsTest, SkippedOrFailedShowsEarnNothingAndTheNetworkIsReadyAgain)
{
    struct Case {
        const char* what;
        AdFill first, second;
        bool adsType;
        char outcome;           // as the caller heard it
        const char* failedLog;  // the line a failed show writes; "" for none
    } cases[] = {
        {"secondary skipped", AdFill::FailLoad, AdFill::Skip, false, 'S', ""},
        {"primary skipped", AdFill::Skip, AdFill::FailLoad, true, 'S', ""},
        {"primary show failed", AdFill::FailShow, AdFill::FailLoad, true, 'N',
         "PrimaryAdsManager: the rewarded ad failed to show"},
        // no longer counted as ready once its show failed, and loaded again as after any show
        {"secondary show failed", AdFill::FailLoad, AdFill::FailShow, false, 'N',
         "SecondaryAdsManager: the rewarded ad Android_Rewarded failed to show"},
    };
    for (const Case& c : cases) {
        Install(c.first, c.second);
        LogCapture log;
        auto ready = [&c] { return c.adsType ? PrimaryAdsManager::RewIsLoaded() : SecondaryAdsManager::RewIsLoaded(); };
        for (int request = 1; request <= 2; ++request) {
            SCOPED_TRACE(testing::Message() << c.what << ", request " << request);
            WorldContext::Get<AdsManager>()->adsType = c.adsType;
            outcomes.clear();
            AdsManager::ShowRewardedAd(nullptr, [this](AdOutcome how) { outcomes += Letter(how); });
            Run(0.03);  // a show opens or fails in 0.02 s; a load takes 0.05 s at least
            if (c.outcome == 'N') {
                EXPECT_FALSE(ready()) << "a failed show is not ready";
            }
            Run(0.6);
            EXPECT_EQ(outcomes, std::string(1, c.outcome));
            EXPECT_TRUE(ready()) << "loaded again";
        }
        EXPECT_EQ(log.Count("failed to show"), *c.failedLog ? 2 : 0) << c.what;
        if (*c.failedLog) {
            EXPECT_EQ(log.Count(c.failedLog), 2) << c.what;
        }
        Engine::Shutdown();
        Engine::Init();
    }
}

// Each network's failures to start or to load are logged, one line each, as they happen.
TEST_F(AdsTest, FailuresToInitialiseOrLoadAreLogged)
{
    struct Case {
        const char* what;
        AdFill first, second;
        const char* gameId;  // nullptr: the data file's
        const char* line;
    } cases[] = {
        {"primary load", AdFill::FailLoad, AdFill::Fill, nullptr, "PrimaryAdsManager: the rewarded ad failed to load"},
        {"secondary load", AdFill::Fill, AdFill::FailLoad, nullptr,
         "SecondaryAdsManager: the rewarded ad Android_Rewarded failed to load"},
        {"secondary initialise", AdFill::Fill, AdFill::Fill, "",
         "SecondaryAdsManager: the network failed to initialise"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        AdNetworks::Install({c.first, c.second, 0.1});
        if (c.gameId) {
            SecondaryAdsManager::GAME_ID = c.gameId;
            SecondaryAdsManager::Init();
        } else {
            AdsManager::Init();
        }
        Run(0.3);
        EXPECT_EQ(log.Count(c.line), 1) << c.what;
        EXPECT_EQ(log.Count("failed to"), 1) << c.what << ": the one failure only";
        Engine::Shutdown();
        Engine::Init();
    }
}

TEST_F(AdsTest, InitTwiceMakesOneListenerObjectAndInitialisesEachNetworkOnce)
{
    AdNetworks::Install({AdFill::Fill, AdFill::Fill, 0.1});
    AdsManager::Init();
    AdsManager::Init();
    AdsManager::ShowRewardedAd(nullptr);  // runs Init too
    Run(0.3);
    EXPECT_EQ(Engine::FindObjectsOfType<SecondaryAdsManager>().size(), 1u);
    GameObject* holder = GameObject::Find("SecondaryAdsManager");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->GetScene(), Engine::PersistentScene()) << "it survives scene loads";
    EXPECT_EQ(UnitAdNetwork::InitialiseCalls(), 1);
    EXPECT_EQ(PlacementAdNetwork::InitialiseCalls(), 1);
    EXPECT_EQ(PlacementAdNetwork::GameId(), SecondaryAdsManager::GAME_ID);
    EXPECT_TRUE(WorldContext::Get<AdsManager>() && WorldContext::Get<PrimaryAdsManager>() &&
                WorldContext::Get<SecondaryAdsManager>());
}

TEST_F(AdsTest, NetworkCallsChangeStateOnlyOnceTheMainThreadRunsThem)
{
    AdNetworks::Install({AdFill::Fill, AdFill::Fill, 0.1});
    AdsManager::Init();
    // The networks' clocks moved on by hand: each delivers what fell due on its own thread, and the
    // wrappers' state waits for the main thread's queue.
    for (double t = 0; t < 0.3; t += 0.01) AdNetworks::Tick(t);
    EXPECT_FALSE(SecondaryAdsManager::RewIsLoaded());
    EXPECT_FALSE(PrimaryAdsManager::RewIsLoaded());
    while (MainThread::RunPending() > 0) AdNetworks::Tick(0.3);  // the primary loads after its init handler ran
    for (double t = 0.3; t < 0.6; t += 0.01) AdNetworks::Tick(t);
    MainThread::RunPending();
    EXPECT_TRUE(SecondaryAdsManager::RewIsLoaded());
    EXPECT_TRUE(PrimaryAdsManager::RewIsLoaded());
    EXPECT_NE(UnitAdNetwork::CallbackThread(), std::this_thread::get_id());
    EXPECT_NE(PlacementAdNetwork::CallbackThread(), std::this_thread::get_id());

    Time::realtimeSinceStartup = 0.6;
    Request();  // the secondary
    Request();  // the primary
    EXPECT_EQ(rewards, 2);
    EXPECT_EQ(rewardThreads, std::vector<std::thread::id>(2, std::this_thread::get_id()));
}

TEST_F(AdsTest, TheIdsComeFromTheDataFileAndABadOneKeepsTheDefaults)
{
    auto dir = std::filesystem::temp_directory_path() / ("mf-ads-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "data");
    struct Case {
        const char* text;
        const char *rewId, *gameId, *error;
    } cases[] = {
        {R"({"rewardedAdUnit": "unit-7", "gameId": "42"})", "unit-7", "42", ""},
        {R"({"gameId": "42"})", PrimaryAdsManager::kDefaultRewId, "42", ""},
        {R"({"gameId": 42})", PrimaryAdsManager::kDefaultRewId, SecondaryAdsManager::kDefaultGameId, "gameId"},
        {R"({"gameid": "42"})", PrimaryAdsManager::kDefaultRewId, SecondaryAdsManager::kDefaultGameId, "gameid"},
        {"{", PrimaryAdsManager::kDefaultRewId, SecondaryAdsManager::kDefaultGameId, "Ads.json"},
    };
    Resources::SetRoots({dir.string()});
    for (const Case& c : cases) {
        std::ofstream(dir / "data" / "Ads.json") << c.text;
        LogCapture log;
        AdNetworks::Install({AdFill::Fill, AdFill::Fill, 0.1});
        AdsManager::Init();
        EXPECT_EQ(PrimaryAdsManager::REW_ID, c.rewId) << c.text;
        EXPECT_EQ(SecondaryAdsManager::GAME_ID, c.gameId) << c.text;
        if (*c.error) EXPECT_EQ(log.Count(c.error), 1) << c.text;
        else EXPECT_EQ(log.Count("Ads"), 0) << c.text;
        Engine::Shutdown();
        Engine::Init();
    }
    std::filesystem::remove_all(dir);
}

TEST_F(AdsTest, ConsentGoesToTheSecondNetworkAsMetaData)
{
    AdNetworks::Install({AdFill::Fill, AdFill::Fill, 0.1});
    for (bool a : {true, false}) {
        SecondaryAdsManager::SetGDPR(a);
        EXPECT_EQ(PlacementAdNetwork::MetaData("gdpr").at("consent"), a ? "true" : "false");
    }
}
