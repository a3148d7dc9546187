/*
 * Swaps the on-screen controls between walking and driving by activating one list of objects and
 * deactivating the other.
 */
#include "game/vehicle/input/InputManager.h"

#include "engine/controls/ControlButton.h"
#include "engine/core/FieldCodecs.h"
#include "engine/ui/CanvasGroup.h"
#include "game/flow/saved/GameSaver.h"

void InputManager::Describe(TypeInfo<InputManager>& t)
{
    t.Field("playerUI", &InputManager::playerUI)
        .Field("carUI", &InputManager::carUI)
        .Field("btnTake", &InputManager::btnTake)
        .Field("galleryTP", &InputManager::galleryTP)
        .Field("canvasGroup", &InputManager::canvasGroup)
        .Field("carController", &InputManager::carController)
        .Op("SetPlayerUI", &InputManager::SetPlayerUI)
        .Op("SetCarUI", &InputManager::SetCarUI);
}

void InputManager::OnCreate() { myInput = this; }

void InputManager::Start()
{
    if (GameObject* area = galleryTP.Get()) area->SetActive(false);
    carController = GameSaver::CControls;
}

namespace {
void Show(const std::vector<Ref<GameObject>>& objects, bool on)
{
    // Empty references are skipped, so a gap in a list does not stop the rest from switching.
    for (const Ref<GameObject>& go : objects)
        if (go) go->SetActive(on);
}
}  // namespace

// The second call wins: an object listed in both playerUI and carUI ends up inactive here and in
// SetCarUI alike, so controls shared by both modes belong in neither list.
void InputManager::SetPlayerUI()
{
    Show(playerUI, true);
    Show(carUI, false);
}

void InputManager::SetCarUI()
{
    Show(carUI, true);
    Show(playerUI, false);
}
