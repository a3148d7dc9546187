/*
 * Chooses between two ad networks for each rewarded request and passes the caller's callbacks to
 * the chosen one. ShowRewardedAd calls Init itself, so a caller needs no set-up; the first call in
 * a world creates the holder object, reads the ids and starts both networks.
 */
#include "game/ads/AdsManager.h"

#include "engine/core/DataReader.h"
#include "engine/core/Engine.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Log.h"
#include "engine/data/Resources.h"
#include "game/ads/PrimaryAdsManager.h"
#include "game/ads/SecondaryAdsManager.h"

#include <nlohmann/json.hpp>

namespace {
// The networks' identifiers from data/Ads.json; a file that is missing or bad gives the defaults,
// with one line saying why.
void ReadAdIds()
{
    const std::string file = "data/Ads.json";
    std::string text, error, why;
    if (!Resources::ReadText(file, text, error)) {
        Log::Warning("Ads: " + error + "; using the default ad ids");
        return;
    }
    PrimaryAdsManager::REW_ID = PrimaryAdsManager::kDefaultRewId;
    SecondaryAdsManager::GAME_ID = SecondaryAdsManager::kDefaultGameId;
    Json doc;
    // Read into locals and copied back after the whole file has passed, so a good rewardedAdUnit
    // beside a bad gameId leaves both ids at their defaults.
    std::string rewId = PrimaryAdsManager::REW_ID, gameId = SecondaryAdsManager::GAME_ID;
    if (ParseData(text, doc, why)) {
        DataReader r(doc, why);
        if (r.IsObject("an object") && r.Only({"comment", "rewardedAdUnit", "gameId"}))
            r.Read("rewardedAdUnit", rewId) && r.Read("gameId", gameId);
    }
    if (!why.empty()) {
        Log::Error(DataError(Resources::Find(file), "", why) + "; using the default ad ids");
        return;
    }
    PrimaryAdsManager::REW_ID = rewId;
    SecondaryAdsManager::GAME_ID = gameId;
}
}  // namespace

void AdsManager::Describe(TypeInfo<AdsManager>& t) { t.InWorld<AdsManager>(); }

void AdsManager::Init()
{
    if (WorldContext::Get<AdsManager>()) return;
    GameObject* holder = GameObject::Create("AdsManager");
    Engine::DontDestroyOnLoad(*holder);
    holder->AddComponent<AdsManager>();
    // Must come before the two Init calls: the secondary hands GAME_ID to its network at once.
    ReadAdIds();
    SecondaryAdsManager::Init();
    PrimaryAdsManager::Init();
}

bool AdsManager::ShowRewardedAd(std::function<void()> action, AdOutcomeHandler outcome)
{
    Init();
    AdsManager& ads = *WorldContext::Get<AdsManager>();
    bool p = PrimaryAdsManager::RewIsLoaded();
    bool s = SecondaryAdsManager::RewIsLoaded();
    // The preferred network is asked if ready, else the other. With adsType false, s true gives
    // the secondary and s false the primary, whatever p is.
    bool primary = ads.adsType ? p : !s;
    ads.adsType = !ads.adsType;
    if (primary) PrimaryAdsManager::ShowRewarded(std::move(action), std::move(outcome));
    else SecondaryAdsManager::ShowRew(std::move(action), std::move(outcome));
    return primary ? p : s;
}
