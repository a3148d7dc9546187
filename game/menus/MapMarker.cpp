/*
 * Describes the map marker to scene data by field, kind and operation name, switches its sprite,
 * and turns a kind into the name of an atlas picture. The world map calls ShowMap on the markers
 * it finds and asks Picture for what to draw.
 */
#include "game/menus/MapMarker.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"

template <>
struct EnumNames<MapMarkerKind> {
    static constexpr EnumName<MapMarkerKind> values[] = {{MapMarkerKind::SavePoint, "SavePoint"},
                                                         {MapMarkerKind::House, "House"},
                                                         {MapMarkerKind::Car, "Car"},
                                                         {MapMarkerKind::Player, "Player"}};
};

void MapMarker::Describe(TypeInfo<MapMarker>& t)
{
    t.Field("fixRotation", &MapMarker::fixRotation)
        .Field("mapSprite", &MapMarker::mapSprite)
        .Field("kind", &MapMarker::kind)
        .Op("ShowMap", &MapMarker::ShowMap);
}

void MapMarker::ShowMap(bool a)
{
    if (fixRotation) transform().SetRotation(Quat(1, 0, 0, 0));
    if (mapSprite) mapSprite->SetActive(a);
}

const char* MapMarker::Picture(MapMarkerKind kind)
{
    switch (kind) {
    case MapMarkerKind::SavePoint: return "marker_save";
    case MapMarkerKind::House: return "marker_house";
    case MapMarkerKind::Car: return "marker_car";
    case MapMarkerKind::Player: return "marker_player";
    }
    // Reached only by a value outside the four kinds, such as one made by a cast.
    return "";
}
