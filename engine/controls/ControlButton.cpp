/*
 * A button held by pointers, a key or both, which fires its release event when the last of them
 * lets go. Controls is told about the button while it is enabled and decides whether it takes
 * input. Pointer and key handlers keep the held state, and Release runs the listeners first and
 * then sends the named message.
 */
#include "engine/controls/ControlButton.h"

#include "engine/controls/Controls.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"

#include <algorithm>

void ControlButton::Describe(TypeInfo<ControlButton>& t)
{
    t.Field("buttonName", &ControlButton::buttonName)
        .Field("live", &ControlButton::live)
        .Field("key", &ControlButton::key)
        .Field("onReleaseOp", &ControlButton::onReleaseOp)
        .Op("SetLive", &ControlButton::SetLive);
}

void ControlButton::SetLive(bool on)
{
    live = on;
    if (!on) LetGo();
}

void ControlButton::LetGo()
{
    // Drops the holds without a release event. keyWasDown is kept, so a key still down has to come
    // up before it can press again.
    pointers.clear();
    keyHeld = false;
}

bool ControlButton::AcceptsPointer() const { return live && Controls::TakesInput(*this); }
bool ControlButton::Shown() const { return Controls::Shows(*this); }

bool ControlButton::IsPressed() const { return AcceptsPointer() && (!pointers.empty() || keyHeld); }

int ControlButton::AddReleaseListener(std::function<void()> fn) { return listeners.Add(std::move(fn)); }

void ControlButton::RemoveReleaseListener(int id) { listeners.Remove(id); }

// The release event fires when the last finger or key lets go, wherever the finger is by then.
void ControlButton::Release()
{
    if (!AcceptsPointer()) return;
    // A listener may destroy the button, so the object reference and the message name are copied
    // to locals first, and nothing after Run reads a member.
    Ref<GameObject> self(gameObject());
    std::string op = onReleaseOp;
    listeners.Run();
    if (!op.empty())
        if (GameObject* go = self.Get()) go->SendMessage(op);
}

void ControlButton::OnPointerDown(const PointerEvent& e)
{
    if (!AcceptsPointer()) return;
    // Each id is stored once, so a repeated down still needs just one up.
    if (std::find(pointers.begin(), pointers.end(), e.pointerId) == pointers.end()) pointers.push_back(e.pointerId);
}

void ControlButton::OnPointerUp(const PointerEvent& e, bool)
{
    auto it = std::find(pointers.begin(), pointers.end(), e.pointerId);
    if (it == pointers.end()) return;
    pointers.erase(it);
    if (pointers.empty() && !keyHeld) Release();
}

// Unlike OnPointerUp, this ends the hold without firing the release event.
void ControlButton::OnPointerCancel(int pointerId) { std::erase(pointers, pointerId); }

void ControlButton::KeyState(bool down)
{
    bool edge = down != keyWasDown;
    // Recorded even when the press is refused, so a key held from before does not press the button
    // once it goes live.
    keyWasDown = down;
    if (!edge) return;
    if (down) {
        if (AcceptsPointer()) keyHeld = true;
    } else if (keyHeld) {
        keyHeld = false;
        if (pointers.empty()) Release();
    }
}

void ControlButton::OnEnable()
{
    Controls::AddButton(this);
    keyWasDown = Controls::IsKeyDown(key);  // a key already down when it appears does not press it
}

void ControlButton::OnDisable()
{
    Controls::RemoveButton(this);
    LetGo();
}
