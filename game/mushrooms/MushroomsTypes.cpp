/*
 * Gathers the mushroom behaviours' headers in one place and puts their types through the
 * registration macro one by one. Scenes and templates that use these behaviours rely on this
 * having run before they load.
 */
#include "game/mushrooms/MushroomsTypes.h"

#include "game/mushrooms/FpsMushroomController.h"
#include "game/mushrooms/GalleryPanel.h"
#include "game/mushrooms/GalleryStage.h"
#include "game/mushrooms/Mushroom.h"
#include "game/mushrooms/MushroomScatter.h"
#include "game/mushrooms/MushroomSpawner.h"
#include "game/mushrooms/PlayerHand.h"
#include "game/mushrooms/SpawnArea.h"
#include "game/mushrooms/SpawnManager.h"

void RegisterMushroomsTypes()
{
    MF_REGISTER(SpawnManager);
    MF_REGISTER(MushroomSpawner);
    MF_REGISTER(SpawnArea);
    MF_REGISTER(MushroomScatter);
    MF_REGISTER(Mushroom);
    MF_REGISTER(FpsMushroomController);
    MF_REGISTER(PlayerHand);
    MF_REGISTER(GalleryPanel);
    MF_REGISTER(GalleryStage);
}
