#pragma once
// Placed once in the world scene: at creation puts a new player and a new car at the save point
// saved last; at every save writes that point and the mushroom count (as one, with whatever earlier
// writes still owe the disk), tells the HUD whether it landed and brings the car back.

#include "engine/core/Behaviour.h"

class SavePoint;

class PlayerLoader : public Behaviour {
public:
    Ref<GameObject> playerTemplate;   // the first-person player, its collider tagged "Player"
    Ref<GameObject> carTemplate;      // the drivable car
    Ref<SavePoint> currentSavePoint;  // the point the player was placed at or saved at last

    static constexpr int kNewGamePoint = 0;  // where a new game starts, and a stored id no point carries

    int mushroomsGoodPerArea = 80;                     // edible placements each mushroom spawner attempts
    static constexpr int kMaxMushroomsPerArea = 1000;  // data holds both counts to this
    int mushroomsBadPerArea = 20;                      // poisonous placements each mushroom spawner attempts

    static void Describe(TypeInfo<PlayerLoader>& t);

    void LoadPlayer();  // finds the saved save point and places player and car there
    void SavePlayer();  // saves at currentSavePoint
    GameObject* PlayerCar() const { return playerCar.Get(); }

protected:
    void OnCreate() override;

private:
    Ref<GameObject> playerCar;  // the car spawned when the scene started
};
