/*
 * Hands the flow behaviours to the registry, one MF_REGISTER line per type. A new behaviour that
 * scenes or templates are to create needs its include above and its own line in the function.
 */
#include "game/flow/FlowTypes.h"

#include "game/flow/Bootstrap.h"
#include "game/flow/GroundCover.h"
#include "game/flow/GroundHold.h"
#include "game/flow/MainMenu.h"
#include "game/flow/MenuBackdrop.h"
#include "game/flow/MenuCameraDrift.h"
#include "game/flow/PlayerLoader.h"
#include "game/flow/SavePoint.h"
#include "game/flow/SceneStreamer.h"
#include "game/flow/SceneStreamerObject.h"

void RegisterFlowTypes()
{
    MF_REGISTER(Bootstrap);
    MF_REGISTER(GroundCover);
    MF_REGISTER(GroundHold);
    MF_REGISTER(MainMenu);
    MF_REGISTER(MenuBackdrop);
    MF_REGISTER(MenuCameraDrift);
    MF_REGISTER(SavePoint);
    MF_REGISTER(PlayerLoader);
    MF_REGISTER(SceneStreamer);
    MF_REGISTER(SceneStreamerObject);
}
