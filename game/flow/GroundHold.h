#pragma once
// Holds a body at rest where it stands while there is no ground under it: the piece of the world it
// stood on was streamed out when the player went far away, or was not in yet when the body was
// made. It comes back with the piece, and the body is let go again, set on it first when the ground
// came back above the body's origin (a spot placed a little under the surface). A body that is
// moving (driven, thrown, jumping) is never held.

#include "engine/core/Behaviour.h"

class Rigidbody;

class GroundHold : public Behaviour {
public:
    float rayStart = 1;  // above the object's origin the ground is looked for from, through the body's own collider
    float reach = 5;     // how far below the origin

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
