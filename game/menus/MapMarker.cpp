/*
 * Switches a marker's sprite together with the map.
 */
#include "game/menus/MapMarker.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"

void MapMarker::Describe(TypeInfo<MapMarker>& t)
{
    t.Field("fixRotation", &MapMarker::fixRotation)
        .Field("mapSprite", &MapMarker::mapSprite)
        .Op("ShowMap", &MapMarker::ShowMap);
}

void MapMarker::ShowMap(bool a)
{
    // The identity rotation, w first, set on opening and closing alike.
    if (fixRotation) transform().SetRotation(Quat(1, 0, 0, 0));
    if (mapSprite) mapSprite->SetActive(a);
}
