#include "game/GameTypes.h"

#include "engine/core/Engine.h"
#include "game/flow/FlowTypes.h"
#include "game/flow/loading/LoadingTypes.h"
#include "game/flow/saved/SaveSources.h"
#include "game/menus/MenusTypes.h"
#include "game/player/PlayerTypes.h"
#include "game/ui/GameUiTypes.h"

void RegisterGameTypes()
{
    RegisterLoadingTypes();
    RegisterGameUiTypes();
    RegisterMenusTypes();
    RegisterPlayerTypes();
    RegisterFlowTypes();
}

void InstallGame(ServiceOptions&)
{
    for (void (*reset)() : {ResetSavedStatics, ResetLoadingStatics, ResetGameUiStatics, ResetMenusStatics,
                            ResetPlayerStatics, ResetFlowStatics})
        Engine::OnWorldEnd(reset);
}

const ServiceRow& GameServices()
{
    static const ServiceRow row{"Game", RegisterGameTypes, InstallGame, {}};
    return row;
}
