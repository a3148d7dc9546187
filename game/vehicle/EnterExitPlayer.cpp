/*
 * Passes the player to the current car and keeps the third-person camera in step with the player.
 * Start settles which root to hand over, switches the chase camera's object off and hooks CarEnter
 * to the HUD's get-in button. CarEnter sends Act to the car first and changes the HUD and the
 * spawner afterwards; the car's CarExit changes them back.
 */
#include "game/vehicle/EnterExitPlayer.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/vehicle/CarController.h"
#include "engine/vehicle/ChaseCamera.h"
#include "engine/vehicle/VehicleSettings.h"
#include "game/hud/GuiManager.h"
#include "game/world/CreatureSpawns.h"

// A value added to PlayerType needs its own pair here to have a name.
template <>
struct EnumNames<EnterExitPlayer::PlayerType> {
    static constexpr EnumName<EnterExitPlayer::PlayerType> values[] = {{EnterExitPlayer::PlayerType::FPS, "FPS"},
                                                                       {EnterExitPlayer::PlayerType::TPS, "TPS"}};
};

void EnterExitPlayer::Describe(TypeInfo<EnterExitPlayer>& t)
{
    t.Field("playerType", &EnterExitPlayer::playerType)
        .Field("rootOfPlayer", &EnterExitPlayer::rootOfPlayer)
        .Field("maxRayDistance", &EnterExitPlayer::maxRayDistance)
        .Field("rayHeight", &EnterExitPlayer::rayHeight)
        .Field("TPSCamera", &EnterExitPlayer::TPSCamera)
        .Field("showGui", &EnterExitPlayer::showGui)
        .Op("CarEnter", &EnterExitPlayer::CarEnter);
}

VehicleSettings& EnterExitPlayer::Settings()
{
    if (!SettingsInstance) SettingsInstance = &VehicleSettings::Instance();
    return *SettingsInstance;
}

void EnterExitPlayer::Start()
{
    if (!rootOfPlayer) rootOfPlayer = &transform().Root()->gameObject();
    if (ChaseCamera* chase = ChaseCamera::Current()) chase->gameObject().SetActive(false);
    if (GuiManager* hud = WorldContext::Get<GuiManager>())
        if (Button* b = hud->btnCarIn.Get()) {
            // A Ref instead of this, so the button's listener does nothing once this component is
            // gone.
            Ref<EnterExitPlayer> self(this);
            b->AddListener([self] {
                if (EnterExitPlayer* p = self.Get()) p->CarEnter();
            });
        }
}

void EnterExitPlayer::OnEnable()
{
    if (GameObject* cam = TPSCamera.Get()) cam->SetActive(true);
}

// Getting in switches off the player's root, so when this component sits under that root its
// camera goes off too.
void EnterExitPlayer::OnDisable()
{
    if (GameObject* cam = TPSCamera.Get()) cam->SetActive(false);
}

void EnterExitPlayer::CarEnter()
{
    CarController* car = CarController::Current();
    // Leaving here keeps the HUD and the spawner as they are for walking.
    if (!car) {
        Log::Error("EnterExitPlayer: there is no car to get into");
        return;
    }
    // The car's Act runs up to its first wait inside the send: the player is in before the HUD switches.
    car->gameObject().SendMessage("Act", rootOfPlayer, SendMode::DontRequireReceiver);
    if (GuiManager* hud = WorldContext::Get<GuiManager>()) {
        hud->ShowCarIn(false);
        hud->ShowCarOut(true);
    }
    if (CreatureSpawns* spawner = WorldContext::Get<CreatureSpawns>()) spawner->StopSpawn();
}
