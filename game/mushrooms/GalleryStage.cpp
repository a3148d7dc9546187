/*
 * Binds the stage's camera, anchor and model list to scene data, with no logic beyond that.
 */
#include "game/mushrooms/GalleryStage.h"

#include "engine/core/FieldCodecs.h"

void GalleryStage::Describe(TypeInfo<GalleryStage>& t)
{
    t.InWorld<GalleryStage>();

    t.Field("galleryCamera", &GalleryStage::galleryCamera)
        .Field("anchor", &GalleryStage::anchor)
        .Field("mList", &GalleryStage::mList);
}
