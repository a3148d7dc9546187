#include "game/menus/WorldMap.h"

#include "engine/core/Engine.h"
#include "engine/core/FieldCodecs.h"
#include "game/menus/MapMarker.h"

void WorldMap::Describe(TypeInfo<WorldMap>& t)
{
    t.InWorld<WorldMap>();

    t.Field("mapCamera", &WorldMap::mapCamera)
        .Field("mapGo", &WorldMap::mapGo)
        .Op("ShowMap", &WorldMap::ShowMap)
        .Op("HideMap", &WorldMap::HideMap);
}

// The markers are looked up at every opening and closing, so only those on active objects are
// reached: one switched off while the map is open keeps its sprite until the map opens again.
void WorldMap::ShowMap()
{
    if (mapCamera) mapCamera->SetActive(true);
    if (mapGo) mapGo->SetActive(true);
    for (MapMarker* marker : FindObjectsOfType<MapMarker>()) marker->ShowMap(true);
}

void WorldMap::HideMap()
{
    for (MapMarker* marker : FindObjectsOfType<MapMarker>()) marker->ShowMap(false);
    if (mapCamera) mapCamera->SetActive(false);
    if (mapGo) mapGo->SetActive(false);
}
