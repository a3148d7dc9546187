#pragma once
// Base of the toolkit's components: tells the layout pass what each one is without casting.

#include "engine/core/Behaviour.h"

#include <cstdint>

class PointerHandler;

class UiBehaviour : public Behaviour {
public:
    enum class Kind : std::uint8_t { Other, Rect, Canvas, Group, Image, Label, Mask, Slider };
    Kind UiKind() const { return kind; }
    virtual PointerHandler* Pointer() { return nullptr; }  // set when it takes pointer events

protected:
    explicit UiBehaviour(Kind k) : kind(k) {}

private:
    Kind kind;
};
