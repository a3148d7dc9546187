#pragma once
// Turns its object without end about one of its own axes, at a set number of turns per second.

#include "engine/core/Behaviour.h"

enum class RotationAxis { x = 0, y = 1, z = 2 };  // the object's own right, up or forward axis

class AxisRotator : public Behaviour {
public:
    RotationAxis rotationAxis = RotationAxis::x;
    float rotateSpeed = 1;  // full turns per second
    Ref<GameObject> go;     // the object itself, taken on the first frame

    static void Describe(TypeInfo<AxisRotator>& t);

protected:
    void Start() override;
};
