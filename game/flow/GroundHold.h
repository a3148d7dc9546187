#pragma once
// Holds a body at rest where it stands while there is no ground under it: the piece of the world it
// stood on was streamed out when the player went far away. It comes back with the piece, and the
// body is let go again. A body that is moving (driven, thrown, jumping) is never held.

#include "engine/core/Behaviour.h"

class Rigidbody;

class GroundHold : public Behaviour {
public:
    float rayStart = 0.3f;  // above the object's origin, below its own colliders
    float reach = 5;        // how far down the ground is looked for

    static void Describe(TypeInfo<GroundHold>& t);

    bool Holding() const { return holding; }

protected:
    void Start() override;
    void FixedUpdate() override;
    void OnDisable() override;

private:
    void Release();

    Ref<Rigidbody> body;
    bool holding = false;
};
