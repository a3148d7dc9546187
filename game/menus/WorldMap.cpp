#include "game/menus/WorldMap.h"

#include "engine/core/Engine.h"
#include "engine/core/FieldCodecs.h"
#include "engine/render/CameraComponent.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"
#include "game/menus/MapMarker.h"

#include <algorithm>

void WorldMap::Describe(TypeInfo<WorldMap>& t)
{
    t.InWorld<WorldMap>();

    t.Field("mapCamera", &WorldMap::mapCamera)
        .Field("mapGo", &WorldMap::mapGo)
        .Field("markerLayer", &WorldMap::markerLayer)
        .Field("markerSize", &WorldMap::markerSize)
        .Field("playerSize", &WorldMap::playerSize)
        .Op("ShowMap", &WorldMap::ShowMap)
        .Op("HideMap", &WorldMap::HideMap);
}

// The markers are looked up at every opening and closing, so only those on active objects are
// reached: one switched off while the map is open keeps its sprite until the map opens again.
void WorldMap::ShowMap()
{
    if (mapCamera) mapCamera->SetActive(true);
    if (mapGo) mapGo->SetActive(true);
    std::vector<MapMarker*> markers = FindObjectsOfType<MapMarker>();
    for (MapMarker* marker : markers) marker->ShowMap(true);
    PlacePictures(std::move(markers));
}

void WorldMap::HideMap()
{
    for (MapMarker* marker : FindObjectsOfType<MapMarker>()) marker->ShowMap(false);
    if (mapCamera) mapCamera->SetActive(false);
    if (mapGo) mapGo->SetActive(false);
    if (markerLayer) markerLayer->SetActive(false);
}

// Each picture is anchored at the fraction of the screen where the map camera sees its marker, so it
// needs neither the canvas's scale nor the screen's size. The pictures are reused in sibling order
// and handed out by kind, which is what puts a later kind in front. A turning marker's picture (the
// player's arrow, the car) turns as its object faces, north up.
void WorldMap::PlacePictures(std::vector<MapMarker*> markers)
{
    GameObject* layer = markerLayer.Get();
    CameraComponent* camera = mapCamera ? mapCamera->GetComponent<CameraComponent>() : nullptr;
    if (!layer || !camera) return;
    layer->SetActive(true);
    std::stable_sort(markers.begin(), markers.end(),
                     [](const MapMarker* a, const MapMarker* b) { return a->kind < b->kind; });
    const float w = float(std::max(camera->pixelWidth(), 1)), h = float(std::max(camera->pixelHeight(), 1));
    size_t used = 0;
    for (MapMarker* marker : markers) {
        const Vec3 p = camera->WorldToScreenPoint(marker->transform().Position());
        if (p.z <= 0) continue;
        if (used == pictures.size() || !pictures[used]) {
            GameObject* go = GameObject::Create("MapPicture", layer->GetScene());
            go->transform().SetParent(&layer->transform(), false);
            go->AddComponent<RectTransform>();
            go->AddComponent<UiImage>()->raycastTarget = false;
            if (used == pictures.size()) pictures.emplace_back(go);
            else pictures[used] = go;
        }
        GameObject* go = pictures[used++].Get();
        auto* rt = go->GetComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = Vec2(p.x / w, 1 - p.y / h);
        rt->pivot = Vec2(0.5f);
        rt->size = Vec2(marker->kind == MapMarkerKind::Player ? playerSize : markerSize);
        go->transform().SetLocalPosition(Vec3(0));
        const float heading = marker->fixRotation ? 0 : marker->transform().EulerAngles().y;
        go->transform().SetLocalEulerAngles(Vec3(0, 0, heading));
        go->GetComponent<UiImage>()->sprite = MapMarker::Picture(marker->kind);
        go->SetActive(true);
    }
    for (size_t i = used; i < pictures.size(); ++i)
        if (GameObject* go = pictures[i].Get()) go->SetActive(false);
}
