#include "game/ui/PanelTransitions.h"

#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"

namespace {
CanvasGroup& GroupOf(GameObject& panel)
{
    auto* g = panel.GetComponent<CanvasGroup>();
    return g ? *g : *panel.AddComponent<CanvasGroup>();
}
}  // namespace

void PanelTransitions::ShowPanel(GameObject& panel)
{
    CanvasGroup& group = GroupOf(panel);
    // A fade-out still running ends here, deactivation included, before the panel comes up again:
    // a panel shown during its fade-out is shown anew, so what sets it up when it is enabled (the
    // gallery's stage camera and first kind) runs again, and the old fade cannot hide it later.
    Tweens::Cancel(&panel, true);
    group.alpha = 0;
    panel.SetActive(true);
    Tweens::Alpha(group, 1, kDuration).SetEase(Ease::InSine).SetIgnoreTimeScale();
    Tweens::ScaleLocal(panel.transform(), Vec3(1), kDuration)
        .From(Vec3(1.1f))
        .SetEase(Ease::InSine)
        .SetIgnoreTimeScale();
}

void PanelTransitions::HidePanel(GameObject& panel)
{
    CanvasGroup& group = GroupOf(panel);
    // An entrance still running stops where it is; the panel keeps its size while it fades.
    Tweens::Cancel(&panel);
    Ref<GameObject> target(panel);
    Tweens::Alpha(group, 0, kDuration).SetEase(Ease::InSine).SetIgnoreTimeScale().OnComplete([target] {
        if (target) target->SetActive(false);
    });
}
