#pragma once
// Gives a subtree one alpha (multiplied down nested groups) and input switches. Alpha never
// affects hits: a group at alpha 0 still takes presses unless blocksRaycasts is off.

#include "engine/ui/UiBehaviour.h"

class CanvasGroup : public UiBehaviour {
public:
    CanvasGroup() : UiBehaviour(Kind::Group) {}

    float alpha = 1;
    bool interactable = true;    // false: the subtree's presses are swallowed, not passed through
    bool blocksRaycasts = true;  // false: presses go through to whatever lies below

    static void Describe(TypeInfo<CanvasGroup>& t);
};
