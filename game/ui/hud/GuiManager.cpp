/*
 * Drives the HUD's mushroom counter and its new-kind label. A new total enters through
 * SetAddMushrooms, which stores it and starts MushroomAdd; that routine pulses the label and the
 * icon, waits, then writes whatever total is stored by then. Two flags, raised as a routine begins
 * and lowered at its end, keep SetAddMushrooms and ShowAddLabel from starting a second run over
 * the first.
 */
#include "game/ui/hud/GuiManager.h"

#include "engine/core/FieldCodecs.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiImage.h"
#include "game/ui/PanelTransitions.h"

#include <charconv>
#include <string>

void GuiManager::Describe(TypeInfo<GuiManager>& t)
{
    t.Field("labelMushrooms", &GuiManager::labelMushrooms)
        .Field("spriteMushrooms", &GuiManager::spriteMushrooms)
        .Field("addLabel", &GuiManager::addLabel)
        .Field("panelPause", &GuiManager::panelPause)
        .Field("panelGallery", &GuiManager::panelGallery)
        .Field("panelBG", &GuiManager::panelBG)
        .Op("SetMushrooms", &GuiManager::SetMushrooms)
        .Op("SetAddMushrooms", &GuiManager::SetAddMushrooms)
        .Op("ShowAddLabel", &GuiManager::ShowAddLabel)
        .Op("MushroomAdd", &GuiManager::MushroomAdd)
        .Op("AddLabelShow", &GuiManager::AddLabelShow);
}

void GuiManager::OnCreate() { myGuiManager = this; }

void GuiManager::SetMushrooms(int a)
{
    if (Label* l = labelMushrooms.Get()) l->SetText(std::to_string(a));
}

// Reads the number back from the label's text. from_chars leaves n at 0 when the text does not
// begin with a number, so a missing label and an empty text both give 0.
int GuiManager::Shown() const
{
    int n = 0;
    if (const Label* l = labelMushrooms.Get()) std::from_chars(l->text.data(), l->text.data() + l->text.size(), n);
    return n;
}

void GuiManager::SetAddMushrooms(int a)
{
    // Stored before the flag is tested, so a running animation ends on the newest total: 5, then 6
    // during the pulse, shows 6 at once and 6 again at the end.
    addMushroom = a;
    if (!startMushroomAdd) StartRoutine("MushroomAdd");
    else SetMushrooms(a);
}

void GuiManager::Tint(Color c)
{
    if (Label* l = labelMushrooms.Get()) l->color = c;
    if (GameObject* icon = spriteMushrooms.Get())
        if (auto* image = icon->GetComponent<UiImage>()) image->color = c;
}

Routine GuiManager::MushroomAdd()
{
    startMushroomAdd = true;
    // A total of zero turns the count and icon red until the wait is over.
    if (addMushroom == 0) Tint({1, 0, 0, 1});
    if (Label* l = labelMushrooms.Get())
        Tweens::ScaleLocal(l->transform(), Vec3(kLabelScale), kCountPulse).SetLoops(1, LoopType::PingPong);
    if (GameObject* icon = spriteMushrooms.Get())
        Tweens::ScaleLocal(icon->transform(), Vec3(kIconScale), kCountPulse).SetLoops(1, LoopType::PingPong);
    co_await WaitSeconds(kCountPulse);
    SetMushrooms(addMushroom);
    Tint({1, 1, 1, 1});
    startMushroomAdd = false;
}

void GuiManager::ShowAddLabel()
{
    if (!showAddLabel) StartRoutine("AddLabelShow");
}

Routine GuiManager::AddLabelShow()
{
    showAddLabel = true;
    if (GameObject* l = addLabel.Get()) PanelTransitions::ShowPanel(*l);
    co_await WaitRealSeconds(kAddLabelTime);
    // Looked up again, since the label may have gone during the wait.
    if (GameObject* l = addLabel.Get()) PanelTransitions::HidePanel(*l);
    showAddLabel = false;
}
