#pragma once
// The gallery's 3D stage, far from the world: its camera, the anchor the gallery tilts and one model
// per kind id under it. The gallery panel drives all of it.

#include "engine/core/Behaviour.h"

#include <vector>

class GalleryStage : public Behaviour {
public:
    Ref<GameObject> galleryCamera;       // holds the stage's camera; active only while the gallery is open
    Ref<GameObject> anchor;              // carries the models
    std::vector<Ref<GameObject>> mList;  // a model per kind id, children of the anchor

    static void Describe(TypeInfo<GalleryStage>& t);
};
