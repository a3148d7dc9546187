#pragma once
// On every mushroom: its kind and what a take adds to the count. The player's collider entering its
// trigger volume makes it the active mushroom, the world's Mushroom (WorldContext::Get<Mushroom>());
// leaving any mushroom's volume clears the slot. While it is out, the forest floor keeps clear round
// it and lays moss under it.

#include "engine/core/Behaviour.h"

class Mushroom : public Behaviour {
public:
    int mushroomId = 0;  // the kind: the hand's model, the gallery's entry, the record "m" + id
    int scores = 1;      // added to the count by a take; 0 for a poisonous kind; data holds it to kMaxScores
    static constexpr int kMaxScores = 1000;  // either way: a take never moves the count further

    static void Describe(TypeInfo<Mushroom>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
};
