/*
 * Turns a pointer's x across the slider's rectangle into a value and tells listeners when it
 * changes. Press and move both go through SetFromPointer to SetValue.
 */
#include "engine/ui/Slider.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"

#include <algorithm>
#include <cmath>

void Slider::Describe(TypeInfo<Slider>& t)
{
    t.Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("value", &Slider::value)
        .Field("wholeNumbers", &Slider::wholeNumbers)
        .Field("interactable", &Slider::interactable)
        .Field("fillRect", &Slider::fillRect)
        .Op("SetValue", &Slider::SetValue);
}

void Slider::SetValue(float v)
{
    // The ends may be given in reverse, and std::clamp needs lo <= hi.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (!std::isfinite(v)) v = lo;
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    if (v == value) return;
    value = v;
    // Loops over a copy because a listener may call AddListener, which can reallocate the vector.
    auto copy = listeners;
    for (auto& l : copy) l(value);
}

float Slider::NormalizedValue() const
{
    if (maxValue == minValue || !std::isfinite(value)) return 0;
    return std::clamp((value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::AddListener(std::function<void(float)> fn) { listeners.push_back(std::move(fn)); }

void Slider::SetFromPointer(Vec2 position)
{
    auto* rt = GetComponent<RectTransform>();
    if (!rt) return;
    UiRect r = rt->ScreenRect();
    if (r.w <= 0) return;
    float f = std::clamp((position.x - r.x) / r.w, 0.0f, 1.0f);
    // With minValue 10 and maxValue 0, f = 0.25 gives 10 - 10 * 0.25 = 7.5.
    SetValue(minValue + (maxValue - minValue) * f);
}

void Slider::OnPointerDown(const PointerEvent& e) { SetFromPointer(e.position); }
void Slider::OnPointerMove(const PointerEvent& e) { SetFromPointer(e.position); }
