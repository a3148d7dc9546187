#include "game/flow/FlowTypes.h"

#include "game/flow/Bootstrap.h"
#include "game/flow/MainMenu.h"
#include "game/flow/MenuBackdrop.h"
#include "game/flow/MenuCameraDrift.h"
#include "game/flow/PlayerLoader.h"
#include "game/flow/SavePoint.h"

void RegisterFlowTypes()
{
    MF_REGISTER(Bootstrap);
    MF_REGISTER(MainMenu);
    MF_REGISTER(MenuBackdrop);
    MF_REGISTER(MenuCameraDrift);
    MF_REGISTER(SavePoint);
    MF_REGISTER(PlayerLoader);
}

void ResetFlowStatics()
{
    PlayerLoader::instance = nullptr;
    SavePoint::currentSavePoint = nullptr;
}
