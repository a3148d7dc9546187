#pragma once
// Puts its object on the world map: a sprite seen by the map camera, shown only while the map is open,
// and a picture of its kind on the map's marker layer.

#include "engine/core/Behaviour.h"

// What a marker stands for, in the order the map draws them: a later kind is drawn over an earlier.
enum class MapMarkerKind { SavePoint, House, Car, Player };

class MapMarker : public Behaviour {
public:
    bool fixRotation = false;   // square the object with the world's axes whenever the map opens or closes
    Ref<GameObject> mapSprite;  // draws the marker on the map; inactive while the map is closed
    MapMarkerKind kind = MapMarkerKind::SavePoint;

    static void Describe(TypeInfo<MapMarker>& t);  // fields and named operations

    void ShowMap(bool a);  // shows (true) or hides (false) the sprite

    static const char* Picture(MapMarkerKind kind);  // the UI atlas's picture of a kind
};
