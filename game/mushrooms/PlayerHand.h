#pragma once
// The first-person hand: after a take it comes up into view, turns, shows a model of the picked kind
// on its palm, then moves away out of view and hides. Every move is in local coordinates.

#include "engine/core/Behaviour.h"

#include <vector>

class MeshRenderer;

class PlayerHand : public Behaviour {
public:
    float z = -0.27f;                           // local depth the hand comes to
    Vec3 v3{0};                                 // local orientation it turns to (Euler degrees)
    float t = 1;                                // base duration of the sequence in seconds
    std::vector<Ref<GameObject>> mushroomList;  // a model per kind id, each inactive until shown

    static constexpr Vec3 kAway{0.2f, 0, -1};  // where the hand leaves to

    static void Describe(TypeInfo<PlayerHand>& t);

    void ShowHand(int a);
    void A();
    void AA();
    Routine StartShowHand();

    GameObject* Held() const { return held.Get(); }

protected:
    void Start() override;

private:
    void ShowMesh(bool on);

    Ref<GameObject> held;  // the model of the last take
    Vec3 startPos{0};
    Vec3 startEuler{0};
    Ref<MeshRenderer> handMesh;  // the first found on the hand or below it
};
