/*
 * On each enable, fetches text cId and writes it to the Label on the same object, so a language
 * change shows at the next enable.
 */
#include "game/menus/LocalizationText.h"

#include "engine/core/FieldCodecs.h"
#include "engine/ui/Label.h"
#include "engine/ui/text/TextCase.h"
#include "game/menus/GameLocalization.h"

void LocalizationText::Describe(TypeInfo<LocalizationText>& t)
{
    t.Field("cId", &LocalizationText::cId).Field("toUpper", &LocalizationText::toUpper);
}

std::string LocalizationText::CultureCode()
{
    // Index 2 is "ua" in the table but "uk" as a culture; an undecided -1 counts as English.
    switch (GameLocalization::cgl) {
    case 1: return "ru";
    case 2: return "uk";
    case 3: return "zh";
    default: return "en";
    }
}

void LocalizationText::OnEnable()
{
    std::string text = GameLocalization::GetCL(cId);
    if (text.empty()) return;  // the editor's text stays
    if (auto* label = GetComponent<Label>()) label->text = toUpper ? TextCase::ToUpper(text, CultureCode()) : text;
}
