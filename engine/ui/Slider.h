#pragma once
// A value in a range shown by a fill rectangle that spans the slider's left part; dragging
// across it sets the value.

#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"

#include <functional>
#include <vector>

class Slider : public UiBehaviour, public PointerHandler {
public:
    Slider() : UiBehaviour(Kind::Slider) {}

    float minValue = 0;
    float maxValue = 1;
    float value = 0;  // written directly or through SetValue; drawn clamped
    bool wholeNumbers = false;
    bool interactable = true;
    Ref<RectTransform> fillRect;  // its right anchor follows the value

    static void Describe(TypeInfo<Slider>& t);

    void SetValue(float v);         // clamped (and rounded with wholeNumbers); tells listeners on a change
    float NormalizedValue() const;  // 0..1
    void AddListener(std::function<void(float)> fn);

    PointerHandler* Pointer() override { return this; }
    bool AcceptsPointer() const override { return interactable; }
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerMove(const PointerEvent& e) override;

private:
    void SetFromPointer(Vec2 position);
    std::vector<std::function<void(float)>> listeners;
};
