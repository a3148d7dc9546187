#pragma once
// The player's half of getting into the car: the HUD's get-in button hands the player's root to the
// current car (the message "Act", the root its argument), then switches the HUD and the creature spawner to driving.
// The chase camera is off while the player walks; a third-person camera, when set, shows with the player.

#include "engine/core/Behaviour.h"

struct VehicleSettings;

class EnterExitPlayer : public Behaviour {
public:
    enum class PlayerType { FPS = 0, TPS = 1 };

    VehicleSettings* SettingsInstance = nullptr;  // behind Settings(); this half never reads it
    PlayerType playerType = PlayerType::FPS;      // only an editor's ray would tell them apart
    Ref<GameObject> rootOfPlayer;                 // handed to the car; else the top of this hierarchy
    float maxRayDistance = 2;                     // the editor ray's length
    float rayHeight = 1;                          // its height above a third-person player
    Ref<GameObject> TPSCamera;                    // shown while the player is active
    bool showGui = false;

    static void Describe(TypeInfo<EnterExitPlayer>& t);

    VehicleSettings& Settings();
    void CarEnter();  // the get-in button

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
};
