/*
 * Turns the on-screen pedals, the wheel or the device's tilt into one steering and one throttle
 * value, which Read hands to the car. Start takes the control scheme from the saved settings,
 * SetCController shows the steering controls that scheme uses, and Update picks the steering
 * source by the same number. The pedals give the throttle in all three schemes.
 */
#include "game/input/InputManager.h"

#include "engine/controls/ControlButton.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Log.h"
#include "engine/device/Device.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/vehicle/CarController.h"
#include "engine/vehicle/PedalButton.h"
#include "engine/vehicle/SteeringWheel.h"

#include "game/saved/GameSaver.h"
#include <algorithm>

void InputManager::Describe(TypeInfo<InputManager>& t)
{
    t.InWorld<InputManager, DriverControls>();

    t.Field("playerUI", &InputManager::playerUI)
        .Field("carUI", &InputManager::carUI)
        .Field("btnTake", &InputManager::btnTake)
        .Field("galleryTP", &InputManager::galleryTP)
        .Field("w", &InputManager::w)
        .Field("s", &InputManager::s)
        .Field("a", &InputManager::a)
        .Field("d", &InputManager::d)
        .Field("steeringWheelController", &InputManager::steeringWheelController)
        .Field("canvasGroup", &InputManager::canvasGroup)
        .Field("carController", &InputManager::carController)
        .Op("SetPlayerUI", &InputManager::SetPlayerUI)
        .Op("SetCarUI", &InputManager::SetCarUI)
        .Op("SetCController", &InputManager::SetCController);
}

// Gas keeps its sign, so below zero it comes with a matching brake: y = -0.4 gives gas -0.4 and
// brake 0.4, while y = 0.7 gives brake 0.
DriverInput InputManager::Read() const { return DriverInput{y, std::clamp(-y, 0.0f, 1.0f), x}; }

void InputManager::Start()
{
    // Hidden until the HUD's gallery button switches it on.
    if (GameObject* area = galleryTP.Get()) area->SetActive(false);
    carController = GameSaver::CControls;
    // A stored scheme the game does not have (a hand-edited store, a later version's) would leave
    // every steering control showing and the car steering from nothing: read it as the default.
    if (carController < 0 || carController > kLastScheme) {
        Log::Warning("InputManager: the stored CControls " + std::to_string(carController) +
                     " is not a control scheme (0.." + std::to_string(kLastScheme) + "); using 0");
        carController = 0;
    }
}

namespace {
void Show(const std::vector<Ref<GameObject>>& objects, bool on)
{
    for (const Ref<GameObject>& go : objects)
        if (go) go->SetActive(on);
}

template <class T>
void Show(const Ref<T>& control, bool on)
{
    if (T* c = control.Get()) c->gameObject().SetActive(on);
}

// An unset control reads 0, as if untouched, so Update needs no checks of its own.
template <class T>
float ValueOf(const Ref<T>& control)
{
    const T* c = control.Get();
    return c ? c->Value() : 0;
}
}  // namespace

void InputManager::SetPlayerUI()
{
    Show(playerUI, true);
    Show(carUI, false);
}

void InputManager::SetCarUI()
{
    Show(carUI, true);
    Show(playerUI, false);
    // Last, so that the scheme's choice wins over whatever carUI has just switched on.
    SetCController();
}

// Reads carController only when called: after a change of scheme the layout stays as it was until
// the next call.
void InputManager::SetCController()
{
    if (carController == 0) {
        Show(steeringWheelController, false);
        Show(a, true);
        Show(d, true);
    }
    if (carController == 1) {
        Show(steeringWheelController, true);
        Show(a, false);
        Show(d, false);
    }
    if (carController == 2) {
        Show(steeringWheelController, false);
        Show(a, false);
        Show(d, false);
    }
}

// Computed while walking too: hidden pedals and wheel read 0 then, and the car, not driven, ignores them.
void InputManager::Update()
{
    // Both pedals pressed fully cancel out: 1 - 1 = 0.
    const float throttle = std::clamp(ValueOf(w) - ValueOf(s), -1.0f, 1.0f);
    switch (carController) {
    case 0:
        x = std::clamp(ValueOf(d) - ValueOf(a), -1.0f, 1.0f);
        y = throttle;
        break;
    case 1:
        x = ValueOf(steeringWheelController);
        y = throttle;
        break;
    case 2:
        y = throttle;
        // Doubled, so that half a unit of tilt already steers fully: 0.2 gives 0.4, and 0.5 or
        // more gives 1.
        x = std::clamp(2 * Device::Accelerometer().x, -1.0f, 1.0f);
        break;
    default: break;  // another scheme writes nothing
    }
}
