#pragma once
// The world's on-screen controls: shows the walking or the driving controls, lays the driving ones
// out for the player's control scheme, and holds what other parts of the game reach through it:
// the take button, the gallery's touch area and the group that holds every control. Every frame
// it turns the driving controls into steering x and throttle y, which the car reads while driven:
// it is the world's DriverControls.

#include "engine/vehicle/DriverControls.h"

#include <vector>

class CanvasGroup;
class ControlButton;
class PedalButton;
class SteeringWheel;

class InputManager : public DriverControls {
public:
    std::vector<Ref<GameObject>> playerUI;  // the walking controls
    std::vector<Ref<GameObject>> carUI;     // the driving controls
    float x = 0;                            // steering, -1 left .. 1 right
    float y = 0;                            // throttle, -1 brake or reverse .. 1 forward
    Ref<ControlButton> btnTake;             // the take button of the mushrooms
    Ref<GameObject> galleryTP;              // the gallery's touch area
    Ref<PedalButton> w, s, a, d;            // forward, brake or reverse, steer left, steer right
    Ref<SteeringWheel> steeringWheelController;
    Ref<CanvasGroup> canvasGroup;  // holds the controls; at alpha 0 they take no input (the gallery pad is outside)
    int carController = 0;         // control scheme, from the settings at the first frame: 0 buttons, 1 wheel, 2 tilt
    float vx = 0, vy = 0;

    static constexpr int kLastScheme = 2;  // schemes are 0..2; a stored value outside reads as 0

    static void Describe(TypeInfo<InputManager>& t);

    void SetPlayerUI();     // walking controls on, driving controls off
    void SetCarUI();        // the other way round, laid out for the scheme
    void SetCController();  // the steering controls the scheme shows
    // What the car drives from while driven (the world's DriverControls): gas y, the brake what of
    // y is below 0, steering x.
    DriverInput Read() const override;

protected:
    void Start() override;
    void Update() override;  // x and y from the driving controls, by scheme
};
