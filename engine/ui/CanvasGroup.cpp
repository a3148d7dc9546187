/*
 * Lists the group's alpha and its two input switches as fields for TypeInfo.
 */
#include "engine/ui/CanvasGroup.h"
#include "engine/core/FieldCodecs.h"

void CanvasGroup::Describe(TypeInfo<CanvasGroup>& t)
{
    t.Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}
