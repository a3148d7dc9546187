/*
 * Turns pointer events into clicks. A press records the pointer's id, and only that pointer's
 * release over the button, while it is interactable, calls Click, which runs the listeners and
 * then sends the named operation.
 */
#include "engine/ui/Button.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"

void Button::Describe(TypeInfo<Button>& t)
{
    t.Field("interactable", &Button::interactable)
        .Field("onClickOp", &Button::onClickOp)
        .Field("onClickTarget", &Button::onClickTarget)
        .Field("pressedTint", &Button::pressedTint)
        .Field("disabledTint", &Button::disabledTint)
        .Op("Click", &Button::Click);
}

int Button::AddListener(std::function<void()> fn) { return listeners.Add(std::move(fn)); }

void Button::RemoveListener(int id) { listeners.Remove(id); }

void Button::RemoveAllListeners() { listeners.Clear(); }

// A listener may destroy the button: what the operation needs is taken first.
void Button::Click()
{
    Ref<GameObject> self(gameObject());
    std::string op = onClickOp;
    Ref<GameObject> target = onClickTarget ? onClickTarget : self;
    listeners.Run();
    if (!op.empty()) {
        if (GameObject* go = target.Get()) go->SendMessage(op);
    }
}

Color Button::Tint() const
{
    if (!interactable) return disabledTint;
    return IsPressed() ? pressedTint : Color{};
}

// The latest press takes over: if pointer 1 lands while 0 is held, the release of 0 is ignored.
void Button::OnPointerDown(const PointerEvent& e) { pressedBy = e.pointerId; }

void Button::OnPointerUp(const PointerEvent& e, bool inside)
{
    if (pressedBy != e.pointerId) return;
    pressedBy = -1;
    // Comes last, with the press already cleared, because a listener may destroy the button. Click
    // itself does not check interactable.
    if (inside && interactable) Click();
}

void Button::OnPointerCancel(int pointerId)
{
    if (pressedBy == pointerId) pressedBy = -1;
}
