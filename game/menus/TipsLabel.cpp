/*
 * On each enable, draws one id from the list and shows its text from GameLocalization.
 */
#include "game/menus/TipsLabel.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Random.h"
#include "engine/ui/Label.h"
#include "game/menus/GameLocalization.h"

void TipsLabel::Describe(TypeInfo<TipsLabel>& t)
{
    t.Field("labelTips", &TipsLabel::labelTips).Field("tipsIdList", &TipsLabel::tipsIdList);
}

void TipsLabel::OnEnable()
{
    // An empty list has no index to draw, so the label keeps its text.
    if (tipsIdList.empty() || !labelTips) return;
    int pick = tipsIdList[size_t(Random::Range(0, int(tipsIdList.size())))];
    labelTips->text = GameLocalization::GetCL(pick);
}
