#pragma once
// The car's half of getting in and out. "Act" gets the player handed over (the message's argument,
// the player's root) into the car: the
// walking player is parked inside it, switched off, and the driving controls, the chase camera,
// the dashboard and the engine come on. The HUD's get-out button puts the player back on foot at
// the get-out point, upright and facing the way the car faces.

#include "engine/core/Behaviour.h"

class CarController;
struct VehicleSettings;

class EnterExitCar : public Behaviour {
public:
    VehicleSettings* SettingsInstance = nullptr;  // behind Settings()
    Ref<CarController> carController;             // the current car, from the first frame
    Ref<GameObject> carCamera;                    // the chase camera's object, from the first frame
    Ref<GameObject> player;                       // the player's root, set by each Act
    Ref<GameObject> dashboard;                    // the dashboard's object, when the world has one
    Ref<GameObject> getOutPosition;               // where the player gets out; made on the first frame if unset
    bool isPlayerIn = false;
    bool opened = false;  // the player got in and has not got out: a second entry is refused
    float waitTime = 1;   // seconds of game time during which temp refuses a new entry
    bool temp = false;

    static void Describe(TypeInfo<EnterExitCar>& t);

    VehicleSettings& Settings();

    Routine Act(GameObject* fpsplayer);  // gets fpsplayer in, unless already taken
    void GetIn();
    void GetOut();
    void CarExit();  // the get-out button
    Routine DisableDashboard();

protected:
    void Start() override;

private:
    void ActOnMessage(GameObject* fpsplayer);  // "Act": the player handed over as the argument
};
