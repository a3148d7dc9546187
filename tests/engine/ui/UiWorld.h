/*
 * Gives the UI tests a ready canvas with shortcuts for building elements and tapping on them. At
 * this screen size the canvas scale is 1, so reference and screen pixels agree until a test
 * changes the size.
 */
#pragma once
// A 1920 x 1080 canvas on a 1920 x 1080 screen, and helpers that build elements under it.

#include "EngineFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"

class UiTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        UiSystem::Install();
        UiSystem::SetScreenSize(1920, 1080);
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
    }
    // An element with a rectangle placed by its top-left corner, in reference pixels.
    GameObject* Element(const std::string& name, GameObject* parent, Vec2 topLeft, Vec2 size, bool image = true)
    {
        GameObject* go = GameObject::Create(name);
        go->transform().SetParent(&(parent ? parent : canvas)->transform(), false);
        go->AddComponent<RectTransform>()->Place(Vec2(0), topLeft, size);
        // An element without an image neither draws nor stops presses by itself.
        if (image) go->AddComponent<UiImage>();
        return go;
    }
    Button* MakeButton(const std::string& name, Vec2 topLeft, Vec2 size, int* clicks, GameObject* parent = nullptr)
    {
        Button* b = Element(name, parent, topLeft, size)->AddComponent<Button>();
        // The counter is held by address, so it must outlive any click on the button.
        if (clicks) b->AddListener([clicks] { ++*clicks; });
        return b;
    }
    void Tap(int id, Vec2 down, Vec2 up)
    {
        // Press and lift both arrive before the one frame, so the click must survive that.
        UiSystem::PointerDown(id, down);
        UiSystem::PointerUp(id, up);
        Frames(1);
    }
    GameObject* canvas = nullptr;
};
