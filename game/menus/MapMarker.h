#pragma once
// Puts its object on the world map: a sprite seen by the map camera, shown only while the map is open.

#include "engine/core/Behaviour.h"

class MapMarker : public Behaviour {
public:
    bool fixRotation = false;   // square the object with the world's axes whenever the map opens or closes
    Ref<GameObject> mapSprite;  // draws the marker on the map; inactive while the map is closed

    static void Describe(TypeInfo<MapMarker>& t);  // fields and named operations

    void ShowMap(bool a);  // shows (true) or hides (false) the sprite
};
