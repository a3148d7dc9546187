#pragma once
// The world map: a second camera looking down on the world and the map drawn under it, switched on
// and off with every marker's sprite while the HUD's map panel is open.

#include "engine/core/Behaviour.h"

class WorldMap : public Behaviour {
public:
    Ref<GameObject> mapCamera;  // holds the map camera; inactive while the map is closed
    Ref<GameObject> mapGo;      // what the map shows of the world; inactive while the map is closed

    static void Describe(TypeInfo<WorldMap>& t);  // fields and named operations

    void ShowMap();  // camera, map and the sprites of the markers on active objects on
    void HideMap();  // the sprites of the markers on active objects, camera and map off
};
