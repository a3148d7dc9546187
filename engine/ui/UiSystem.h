#pragma once
// The UI service: lays every canvas out for the screen, routes pointer input to the topmost hit
// element, and builds the frame's draw list, back to front. Install() after Engine::Init(): queued
// pointer events are delivered at the start of each frame, the draw list is built at Render.

#include "engine/ui/UiQuad.h"

#include <string>
#include <vector>

class Behaviour;
class Canvas;
class GameObject;
class TextRasterizer;

class UiSystem {
public:
    static void Install();                             // again: nothing
    static bool Installed();                           // since Install, until Engine::Shutdown
    static void SetScreenSize(int width, int height);  // pixels; 1920 x 1080 until told
    static Vec2 ScreenSize();
    static void SetTextRasterizer(TextRasterizer* r);  // not owned; nullptr = a null twin of our own

    // pointer input in screen pixels (y down), any number of pointers by id; queued
    static void PointerDown(int id, Vec2 position);
    static void PointerMove(int id, Vec2 position);
    static void PointerUp(int id, Vec2 position);
    static void PointerCancel(int id);
    static void DeliverInput();  // delivers the queue now (each frame start does)
    // hit queries use the last layout, laid out again after each frame and each delivered press
    static bool IsPointerOverUi(Vec2 position);  // any element catches presses there

    // layout, hits, drawing
    static void Layout();                               // every rectangle and the hit list, now
    static const std::vector<UiQuad>& BuildDrawList();  // lays out, then lists every visible quad
    static const std::vector<UiQuad>& DrawList();       // the last list built
    static GameObject* HitObject(Vec2 position);        // the topmost element catching a press there
    static Behaviour* HitHandler(Vec2 position);        // the handler that press would go to, or nullptr

    // For play scripts: presses and releases the first active, enabled, interactable button whose
    // object is called name. One that shows but is disabled or not interactable is pressed as a
    // finger would press it: nothing happens, and that is true too. False, with the reason in *why,
    // when no active button has that name.
    static bool ClickButtonByName(const std::string& name, std::string* why = nullptr);

private:
    friend class Canvas;
    static void AddCanvas(Canvas* c);
    static void RemoveCanvas(Canvas* c);
};

void RegisterUiTypes();  // the toolkit's components, for scenes and templates
