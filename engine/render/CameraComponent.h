#pragma once
// A view of the world from its object, looking along the transform's forward (+Z) with its up on top.
// Known to data as "Camera" (the render server already has a plain `Camera` value type).

#include "engine/core/Behaviour.h"
#include "engine/render/RenderTypes.h"

template <>
struct EnumNames<ClearMode> {
    static constexpr EnumName<ClearMode> values[] = {{ClearMode::Sky, "sky"},
                                                     {ClearMode::Colour, "colour"},
                                                     {ClearMode::DepthOnly, "depth"},
                                                     {ClearMode::Nothing, "nothing"}};
};

class CameraComponent : public Behaviour {
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    bool orthographic = false;
    float orthographicSize = 5;  // half the view's height in world units
    Vec4 rect{0, 0, 1, 1};       // viewport x, y, w, h as fractions of the screen from the bottom-left
    int depth = 0;               // lower depths draw first; later ones draw over them
    ClearMode clearMode = ClearMode::Sky;
    Color clearColour{0.19f, 0.30f, 0.47f, 1};
    int cullingMask = -1;  // bit n set: objects on layer n are drawn
    bool shadows = true;   // receive the sun's shadows (a map camera turns them off)
    bool fog = true;       // apply the scene's fog

    static void Describe(TypeInfo<CameraComponent>& t);
    static CameraComponent* main();  // the first enabled camera on an active object tagged "MainCamera"

    // projection, with the camera where its transform is now
    Vec3 WorldToScreenPoint(Vec3 world);  // pixels from the screen's bottom-left; z the depth in front, negative behind
    Vec3 ScreenToWorldPoint(Vec3 screen);  // screen.z is the depth in front
    int pixelWidth();                      // of its viewport
    int pixelHeight();
    CameraId Id() const { return id; }  // in Graphics::renderer(); none before the first push

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class Graphics;
    void Sync();  // creates or updates the renderer's camera
    Camera Describe() const;

    CameraId id;
    Camera applied;
    bool rejected = false;  // the last fields were refused; wait for a change
};
