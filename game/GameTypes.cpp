#include "game/GameTypes.h"

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/render/GraphicsQuality.h"
#include "game/ads/AdsTypes.h"
#include "game/creatures/CreaturesTypes.h"
#include "game/environment/EnvironmentTypes.h"
#include "game/flow/FlowTypes.h"
#include "game/hud/HudTypes.h"
#include "game/input/InputTypes.h"
#include "game/loading/LoadingTypes.h"
#include "game/menus/GameLocalization.h"
#include "game/menus/MenusTypes.h"
#include "game/mushrooms/MushroomsTypes.h"
#include "game/player/PlayerTypes.h"
#include "game/saved/GameSaver.h"
#include "game/sounds/GameSounds.h"
#include "game/ui/GameUiTypes.h"
#include "game/vehicle/VehicleTypes.h"

void RegisterGameTypes()
{
    RegisterGameSounds();  // before any scene names a clip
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

namespace {
// The world's parts find one another through the world context, which the engine clears when the
// world ends. What the game keeps beyond it and a new world must find as at start-up is put back
// here, and only here: the graphics settings and frame-rate cap the automatic choice and the
// settings menu set, and the language read from the store. (The ad ids and the forced weather are
// configuration, read afresh by each world's ads and given once by the command line.)
void EndGameWorld()
{
    GraphicsQuality::Reset();
    Application::targetFrameRate = -1;
    GameLocalization::ResetStatics();
}
}  // namespace

void InstallGame(ServiceOptions& options)
{
    InstallEnvironment();
    if (options.prefsPath) GameSaver::Forget();  // a store installed afresh owes nothing
    Engine::OnWorldEnd(EndGameWorld);
}

const ServiceRow& GameServices()
{
    static const ServiceRow row{"Game", RegisterGameTypes, InstallGame};
    return row;
}
