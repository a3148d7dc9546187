#pragma once
// A creature that stands still while the player is near, runs off to a safe-point marker when the
// player comes closer than actionRange (or it wanders into a scare zone), and goes back to where it
// first stood when no one is about.

#include "game/creatures/AIController.h"

class TimidAI : public AIController {
public:
    static void Describe(TypeInfo<TimidAI>& t);

    void CheckDistance() override;  // Idle, ReturnHome or Flee

    // states
    void SetState(AiState f);    // entry actions of f, only when it differs from the last
    void MoveFromPlayerState();  // the flee step; scare zones call it too
    void SafepointState();       // for animation events and editor bindings: runs at the player

    static constexpr float kFleeSpread = 50;   // the flee point is drawn this far either way in x and z
    static constexpr float kFleeQueryY = 100;  // absolute height of the nearest-point query
    static constexpr float kFleeQueryRadius = 100;
};
