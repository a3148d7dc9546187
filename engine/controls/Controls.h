#pragma once
// The on-screen controls kit's front: named axes and buttons read by name, script overrides, and
// the desktop's keys standing in for the touch controls. Install() after UiSystem::Install().
//
// Axes: "Horizontal", "Vertical" (movement stick, -1..1), "MouseX", "MouseY" (look pad, drag per
// frame), "H", "V" (gallery pad). Hidden controls feed nothing, so an axis with no shown control
// reads 0. Keys are named as SDL names them ("W", "Left", "Space"), case-insensitive.

#include <string>
#include <string_view>

class AxisSource;
class Behaviour;
class ControlButton;

class Controls {
public:
    static void Install();     // again: nothing
    static bool Installed();   // since Install, until Engine::Shutdown
    static void BeginFrame();  // what each frame start runs: pads and key edges

    // reading
    static float GetAxis(std::string_view name);   // the override when set, else the shown controls
    static bool GetButton(std::string_view name);  // a shown, live kit button of that name is held

    // A control is shown while it is active and enabled and no canvas group above it is at alpha 0
    // (the HUD hides the controls that way while a panel holds the game); it takes input while it
    // is shown and every group above it is interactable. Otherwise it feeds nothing, is never held,
    // lets go of its fingers and keys silently, and presses go through it.
    static bool Shows(const Behaviour& control);
    static bool TakesInput(const Behaviour& control);

    // play scripts: an override holds until changed or cleared
    static constexpr const char* kAxisNames = "Horizontal, Vertical, MouseX, MouseY, H, V";  // the axes above
    static bool IsAxisName(std::string_view name);                                           // one of kAxisNames
    static void SetAxisOverride(std::string_view name, float value);
    static void ClearAxisOverride(std::string_view name);
    static void ClearAxisOverrides();

    // desktop keys, fed by the app from its key events
    static void SetKey(std::string_view key, bool down);
    static bool IsKeyDown(std::string_view key);
    static void ReleaseAllKeys();  // focus lost: every key up

private:
    friend class MovementStick;
    friend class TouchPad;
    friend class ControlButton;
    static void AddSource(AxisSource* s);
    static void RemoveSource(AxisSource* s);
    static void AddButton(ControlButton* b);
    static void RemoveButton(ControlButton* b);
};

void RegisterControlTypes();  // the kit's components, for scenes and templates
