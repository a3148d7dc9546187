#include "game/GameTypes.h"

#include "engine/core/Engine.h"
#include "game/ads/AdsTypes.h"
#include "game/creatures/CreaturesTypes.h"
#include "game/environment/EnvironmentTypes.h"
#include "game/flow/FlowTypes.h"
#include "game/hud/HudTypes.h"
#include "game/input/InputTypes.h"
#include "game/loading/LoadingTypes.h"
#include "game/menus/MenusTypes.h"
#include "game/mushrooms/MushroomsTypes.h"
#include "game/player/PlayerTypes.h"
#include "game/saved/GameSaver.h"
#include "game/ui/GameUiTypes.h"
#include "game/vehicle/VehicleTypes.h"
#include "game/world/WorldTypes.h"

void RegisterGameTypes()
{
    RegisterAdsTypes();
    RegisterEnvironmentTypes();
    RegisterLoadingTypes();
    RegisterGameUiTypes();
    RegisterMenusTypes();
    RegisterPlayerTypes();
    RegisterFlowTypes();
    RegisterInputTypes();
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
         {ResetWorldStatics, ResetAdsStatics, ResetEnvironmentStatics, ResetLoadingStatics, ResetGameUiStatics,
          ResetMenusStatics, ResetPlayerStatics, ResetFlowStatics, ResetInputStatics, ResetHudStatics,
          ResetMushroomsStatics, ResetVehicleStatics, ResetCreaturesStatics})
        Engine::OnWorldEnd(reset);
}

const ServiceRow& GameServices()
{
    static const ServiceRow row{"Game", RegisterGameTypes, InstallGame};
    return row;
}
