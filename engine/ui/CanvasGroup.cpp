#include "engine/ui/CanvasGroup.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"

void CanvasGroup::Describe(TypeInfo<CanvasGroup>& t)
{
    t.Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}

namespace {
template <class Pred>
bool EveryGroup(const GameObject& go, Pred ok)
{
    for (const Transform* t = &go.transform(); t; t = t->Parent())
        for (const auto& c : t->gameObject().Components())
            if (auto* ui = dynamic_cast<const UiBehaviour*>(c.get());
                ui && ui->Enabled() && ui->UiKind() == UiBehaviour::Kind::Group)
                if (!ok(static_cast<const CanvasGroup&>(*ui))) return false;
    return true;
}
}  // namespace

bool CanvasGroup::ShowsAt(const GameObject& go)
{
    return EveryGroup(go, [](const CanvasGroup& g) { return g.alpha > 0; });
}

bool CanvasGroup::InteractableAt(const GameObject& go)
{
    return EveryGroup(go, [](const CanvasGroup& g) { return g.interactable; });
}
