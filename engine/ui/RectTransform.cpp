/*
 * Registers the rectangle's fields by name and offers two presets that overwrite its anchors, size
 * and x, y position together, leaving the Transform's z as it was.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"

void RectTransform::Describe(TypeInfo<RectTransform>& t)
{
    t.Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("size", &RectTransform::size);
}

void RectTransform::Stretch()
{
    anchorMin = Vec2(0);
    anchorMax = Vec2(1);
    size = Vec2(0);
    Vec3 p = transform().LocalPosition();
    transform().SetLocalPosition(Vec3(0, 0, p.z));
}

void RectTransform::Place(Vec2 anchor, Vec2 position, Vec2 s)
{
    // Equal anchors leave no span between them, so s is the whole size.
    anchorMin = anchorMax = pivot = anchor;
    size = s;
    Vec3 p = transform().LocalPosition();
    transform().SetLocalPosition(Vec3(position, p.z));
}
