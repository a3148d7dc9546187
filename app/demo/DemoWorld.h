#pragma once
// The engine's demo: rolling terrain and a few thousand trees made at start from a seed, a camera
// flown with the stick and the look pad, and a panel whose button fades it out and back.

#include "engine/core/Behaviour.h"

class CanvasGroup;
class Button;

// Builds the terrain and the forest at creation.
class DemoWorld : public Behaviour {
public:
    int seed = 7;
    int trees = 3000;
    float size = 300;  // metres a side

    static void Describe(TypeInfo<DemoWorld>& t);

protected:
    void OnCreate() override;
};

// A camera flown by the movement stick and turned by the look pad.
class DemoFlyer : public Behaviour {
public:
    float speed = 8;         // metres a second
    float turnRate = 0.15f;  // degrees per look-pad unit
    float groundClearance = 1.8f;

    static void Describe(TypeInfo<DemoFlyer>& t);

protected:
    void Update() override;

private:
    float yaw = 0, pitch = 0;
};

// Fades its panel out when its button is pressed, and back in a moment later.
class DemoPanel : public Behaviour {
public:
    Ref<Button> button;
    Ref<CanvasGroup> group;

    static void Describe(TypeInfo<DemoPanel>& t);

protected:
    void Start() override;
};

void RegisterDemoTypes();
