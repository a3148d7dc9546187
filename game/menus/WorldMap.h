#pragma once
// The world map: a second camera looking down on the world and the map drawn under it, switched on
// and off with every marker's sprite while the HUD's map panel is open. Over it, on the HUD's marker
// layer, each marker gets a picture of its kind where the map camera sees it, large enough to tap,
// drawn in the kinds' order (save points under the house under the car under the player).

#include "engine/core/Behaviour.h"

#include <vector>

class MapMarker;

class WorldMap : public Behaviour {
public:
    Ref<GameObject> mapCamera;    // holds the map camera; inactive while the map is closed
    Ref<GameObject> mapGo;        // what the map shows of the world; inactive while the map is closed
    Ref<GameObject> markerLayer;  // a UI rectangle over the whole screen for the markers' pictures
    float markerSize = 84;        // reference pixels a side of a marker's picture
    float playerSize = 104;       // and of the player's

    static void Describe(TypeInfo<WorldMap>& t);  // fields and named operations

    void ShowMap();  // camera, map, the sprites and pictures of the markers on active objects on
    void HideMap();  // the sprites of the markers on active objects, camera, map and pictures off

    const std::vector<Ref<GameObject>>& Pictures() const { return pictures; }  // in drawing order

private:
    void PlacePictures(std::vector<MapMarker*> markers);

    std::vector<Ref<GameObject>> pictures;  // children of markerLayer, the first ones in use
};
