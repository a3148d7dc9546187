#pragma once
// A trigger volume the player walks into to save progress.

#include "engine/core/Behaviour.h"

class SavePoint : public Behaviour {
public:
    int savePointId = 0;
    Ref<GameObject> playerSpawnPoint;  // where a player placed here stands
    Ref<GameObject> carSpawnPoint;     // where the car is brought back to

    static constexpr float kLockSeconds = 10;  // game time before this point saves again

    static void Describe(TypeInfo<SavePoint>& t);  // fields and named operations

protected:
    void OnTriggerEnter(Collider& other) override;
    void OnDisable() override;

private:
    Routine StartSaving();
    bool startSaving = false;
};
