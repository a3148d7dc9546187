#pragma once
// The player's health values, on the player's root object next to the FpsController, which adds
// it when the object lacks one. Whatever hurts or heals the player reads and writes them here.

#include "engine/core/Behaviour.h"

class FpsHealth : public Behaviour {
public:
    float playerHealth = 100;    // maximum; regeneration aims at it
    float currentHealth = 100;   // 0 or below: the game is over
    float regenerationHPcd = 0;  // seconds before regeneration may resume

    static inline Ref<FpsHealth> fpsHealth;

    static void Describe(TypeInfo<FpsHealth>& t);

protected:
    void OnCreate() override;
};
