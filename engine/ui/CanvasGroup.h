#pragma once
// Gives a subtree one alpha (multiplied down nested groups) and input switches. Alpha never
// affects hits of buttons and sliders: a group at alpha 0 still takes their presses unless
// blocksRaycasts is off. The on-screen controls kit counts a control under a group at alpha 0 as
// hidden (ShowsAt).

#include "engine/ui/UiBehaviour.h"

class CanvasGroup : public UiBehaviour {
public:
    CanvasGroup() : UiBehaviour(Kind::Group) {}

    float alpha = 1;
    bool interactable = true;    // false: the subtree's presses are swallowed, not passed through
    bool blocksRaycasts = true;  // false: presses go through to whatever lies below

    static void Describe(TypeInfo<CanvasGroup>& t);

    // What the enabled groups on go and up its parents make of it.
    static bool ShowsAt(const GameObject& go);         // no group there is at alpha 0
    static bool InteractableAt(const GameObject& go);  // every group there is interactable
};
