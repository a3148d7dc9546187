#pragma once
// A button: a press and a release over it make a click, which runs the listeners added in code
// and the operation named by onClickOp (sent to onClickTarget, or to its own object).

#include "engine/core/Listeners.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/UiBehaviour.h"

#include <functional>
#include <string>

class Button : public UiBehaviour, public PointerHandler {
public:
    Button() : UiBehaviour(Kind::Other) {}

    bool interactable = true;
    std::string onClickOp;                      // "" = none
    Ref<GameObject> onClickTarget;              // empty: the button's own object
    Color pressedTint{0.78f, 0.78f, 0.78f, 1};  // multiplies the image on the same object
    Color disabledTint{0.78f, 0.78f, 0.78f, 0.5f};

    static void Describe(TypeInfo<Button>& t);

    int AddListener(std::function<void()> fn);  // an id for RemoveListener
    void RemoveListener(int id);
    void RemoveAllListeners();
    void Click();  // what a release over it does: listeners, then onClickOp
    bool IsPressed() const { return pressedBy >= 0; }
    Color Tint() const;  // the tint for its current state

    PointerHandler* Pointer() override { return this; }
    bool AcceptsPointer() const override { return interactable; }
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e, bool inside) override;
    void OnPointerCancel(int pointerId) override;

protected:
    void OnDisable() override { pressedBy = -1; }

private:
    Listeners listeners;
    int pressedBy = -1;  // the pointer holding it down
};
