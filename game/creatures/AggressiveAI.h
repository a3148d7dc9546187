#pragma once
// A creature that walks up to a player who comes within detectRange and bites when closer than
// actionRange; with no player about it goes back to where it first stood.

#include "game/creatures/AIController.h"

class AggressiveAI : public AIController {
public:
    static void Describe(TypeInfo<AggressiveAI>& t);

    void CheckDistance() override;  // Idle at home, ReturnHome, Approach or Attack
    void Attack() override;         // the bite: damage when the player is still within reach

    // states
    void SetState(AiState f);  // entry actions of f, only when it differs from the last
    void MoveToPlayerState();
    void AttackState();
};
