/*
 * Registers the ads' world object and both networks' managers, so that scenes and templates can
 * hold them.
 */
#include "game/ads/AdsTypes.h"

#include "engine/ads/UnitAdNetwork.h"
#include "engine/core/Registry.h"
#include "game/ads/AdsManager.h"
#include "game/ads/PrimaryAdsManager.h"
#include "game/ads/SecondaryAdsManager.h"

void RegisterAdsTypes()
{
    MF_REGISTER(AdsManager);
    MF_REGISTER(PrimaryAdsManager);
    MF_REGISTER(SecondaryAdsManager);
}
