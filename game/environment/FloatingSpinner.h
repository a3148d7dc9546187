#pragma once
// Bobs its object up by one unit and back down every 2 s, easing at both ends, while it spins
// once every 2 s about the world's vertical through it.

#include "engine/core/Behaviour.h"

class FloatingSpinner : public Behaviour {
public:
    Ref<GameObject> go;  // the object itself, taken on the first frame

protected:
    void Start() override;
};
