#include "game/GameTypes.h"

#include "engine/core/Engine.h"
#include "game/ads/AdsTypes.h"
#include "game/creatures/CreaturesTypes.h"
#include "game/environment/EnvironmentTypes.h"
#include "game/flow/FlowTypes.h"
#include "game/flow/loading/LoadingTypes.h"
#include "game/flow/saved/GameSaver.h"
#include "game/flow/saved/SaveSources.h"
#include "game/menus/MenusTypes.h"
#include "game/mushrooms/MushroomsTypes.h"
#include "game/player/PlayerTypes.h"
#include "game/ui/GameUiTypes.h"
#include "game/ui/hud/HudTypes.h"
#include "game/vehicle/VehicleTypes.h"
#include "game/vehicle/input/VehicleInputTypes.h"

void RegisterGameTypes()
{
    RegisterAdsTypes();
    RegisterEnvironmentTypes();
    RegisterLoadingTypes();
    RegisterGameUiTypes();
    RegisterMenusTypes();
    RegisterPlayerTypes();
    RegisterFlowTypes();
    RegisterVehicleInputTypes();
    RegisterHudTypes();
    RegisterMushroomsTypes();
    RegisterVehicleTypes();
    RegisterCreaturesTypes();
}

void InstallGame(ServiceOptions& options)
{
    InstallEnvironment();
    if (options.prefsPath) GameSaver::Forget();  // a store installed afresh owes nothing
    for (void (*reset)() :
         {ResetSavedStatics, ResetAdsStatics, ResetEnvironmentStatics, ResetLoadingStatics, ResetGameUiStatics,
          ResetMenusStatics, ResetPlayerStatics, ResetFlowStatics, ResetVehicleInputStatics, ResetHudStatics,
          ResetMushroomsStatics, ResetVehicleStatics, ResetCreaturesStatics})
        Engine::OnWorldEnd(reset);
}

const ServiceRow& GameServices()
{
    static const ServiceRow row{"Game", RegisterGameTypes, InstallGame, {}};
    return row;
}
