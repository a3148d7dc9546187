/*
 * Pointer events fill and empty a list of finger ids, and Update turns "held or not" into an
 * amount that ramps between 0 and 1, which Value hands out.
 */
#include "engine/vehicle/PedalButton.h"

#include "engine/controls/Controls.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Time.h"
#include "engine/vehicle/VehicleSettings.h"

#include <algorithm>

void PedalButton::Describe(TypeInfo<PedalButton>& t) { t.Field("key", &PedalButton::key); }

bool PedalButton::IsHeld() const
{
    return Controls::TakesInput(*this) && (!pointers.empty() || (!key.empty() && Controls::IsKeyDown(key)));
}

// Asks TakesInput itself, because amount is not zeroed until the next Update.
float PedalButton::Value() const { return Controls::TakesInput(*this) ? amount : 0; }

bool PedalButton::AcceptsPointer() const { return Controls::TakesInput(*this); }
bool PedalButton::Shown() const { return Controls::Shows(*this); }

// Real time: a pedal answers the finger the same whatever the game's speed.
void PedalButton::Update()
{
    if (!Controls::TakesInput(*this)) {
        pointers.clear();
        amount = 0;
        return;
    }
    const float dt = Time::unscaledDeltaTime;
    // At the default rates 0.1 s of holding adds 0.3, so a full press takes a third of a second
    // and a full release 0.2 s.
    amount = IsHeld() ? std::min(1.0f, amount + VehicleSettings::pedalRiseRate * dt)
                      : std::max(0.0f, amount - VehicleSettings::pedalFallRate * dt);
}

void PedalButton::OnDisable()
{
    pointers.clear();
    amount = 0;
}

void PedalButton::OnPointerDown(const PointerEvent& e)
{
    if (std::find(pointers.begin(), pointers.end(), e.pointerId) == pointers.end()) pointers.push_back(e.pointerId);
}

// With two fingers down, lifting one leaves the other's id in the list and the pedal stays held.
void PedalButton::Let(int pointerId) { std::erase(pointers, pointerId); }
void PedalButton::OnPointerUp(const PointerEvent& e, bool) { Let(e.pointerId); }
void PedalButton::OnPointerCancel(int pointerId) { Let(pointerId); }
