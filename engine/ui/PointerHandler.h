#pragma once
// What a UI component implements to take pointer presses. The topmost hit element's nearest
// handler (itself or up its parents) gets the press and keeps that pointer until it is lifted.

#include "engine/core/Math.h"

struct PointerEvent {
    int pointerId = 0;
    Vec2 position{0};       // screen pixels, y down
    Vec2 delta{0};          // since the last event of this pointer, screen pixels
    float canvasScale = 1;  // pixels per reference pixel of the canvas the handler sits in
};

class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual bool AcceptsPointer() const { return true; }  // its own interactable flag
    virtual bool Shown() const { return true; }           // false: drawn as not there, so presses go through it
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerMove(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&, bool /*inside*/) {}  // inside: still over this handler
    virtual void OnPointerCancel(int /*pointerId*/) {}                 // hidden or disabled mid-press
};
