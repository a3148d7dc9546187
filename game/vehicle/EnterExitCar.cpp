/*
 * Moves the player between walking and driving by re-parenting the player's root and switching
 * cameras, controls, dashboard and engine. The Act message starts the Act routine, which stores
 * the player, refuses entry while opened or temp is set, and otherwise calls GetIn. The HUD's
 * get-out button, hooked up in Start, leads to CarExit, which calls GetOut on the stored player,
 * clears both flags and turns the HUD and the creature spawner back to walking.
 */
#include "game/vehicle/EnterExitCar.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/vehicle/CarController.h"
#include "engine/vehicle/ChaseCamera.h"
#include "engine/vehicle/Dashboard.h"
#include "engine/vehicle/VehicleSettings.h"
#include "game/environment/WeatherManager.h"
#include "game/hud/GuiManager.h"
#include "game/input/InputManager.h"
#include "game/world/CreatureSpawns.h"

void EnterExitCar::Describe(TypeInfo<EnterExitCar>& t)
{
    t.Field("carController", &EnterExitCar::carController)
        .Field("carCamera", &EnterExitCar::carCamera)
        .Field("player", &EnterExitCar::player)
        .Field("dashboard", &EnterExitCar::dashboard)
        .Field("getOutPosition", &EnterExitCar::getOutPosition)
        .Field("isPlayerIn", &EnterExitCar::isPlayerIn)
        .Field("opened", &EnterExitCar::opened)
        .Field("waitTime", &EnterExitCar::waitTime)
        .Field("temp", &EnterExitCar::temp)
        .Op("Act", &EnterExitCar::ActOnMessage)
        .Op("GetIn", &EnterExitCar::GetIn)
        .Op("GetOut", &EnterExitCar::GetOut)
        .Op("CarExit", &EnterExitCar::CarExit)
        .Op("DisableDashboard", &EnterExitCar::DisableDashboard);
}

// Fetches the settings at the first call and keeps the pointer for later ones.
VehicleSettings& EnterExitCar::Settings()
{
    if (!SettingsInstance) SettingsInstance = &VehicleSettings::Instance();
    return *SettingsInstance;
}

void EnterExitCar::Start()
{
    carController = CarController::Current();
    if (ChaseCamera* chase = ChaseCamera::Current()) carCamera = &chase->gameObject();
    if (Dashboard* d = Dashboard::Find()) dashboard = &d->gameObject();
    // A car without a get-out point gets one as its own child, 1.5 units along its negative x axis
    // and turned like the car, so the point travels with it.
    if (!getOutPosition) {
        GameObject* point = GameObject::Create("Get Out Position", gameObject().GetScene());
        point->transform().SetParent(&transform(), false);
        point->transform().SetLocalPosition(Vec3(-1.5f, 0, 0));
        point->transform().SetLocalRotation(QuatIdentity());
        getOutPosition = point;
    }
    if (dashboard) StartRoutine(DisableDashboard());
    if (GuiManager* hud = WorldContext::Get<GuiManager>())
        if (Button* b = hud->btnCarOut.Get()) {
            // The listener holds a Ref rather than this, so a click does nothing once the car is
            // gone, even if the button outlives it.
            Ref<EnterExitCar> self(this);
            b->AddListener([self] {
                if (EnterExitCar* car = self.Get()) car->CarExit();
            });
        }
}

Routine EnterExitCar::DisableDashboard()
{
    // The dashboard stays active until the frame ends and is switched off only then.
    co_await EndOfFrame();
    if (GameObject* d = dashboard.Get()) d->SetActive(false);
}

void EnterExitCar::ActOnMessage(GameObject* fpsplayer) { StartRoutine(Act(fpsplayer)); }

Routine EnterExitCar::Act(GameObject* fpsplayer)
{
    player = fpsplayer;
    if (opened || temp) co_return;
    if (!player) {
        Log::Error("EnterExitCar: \"" + gameObject().name + "\" was sent Act without a player to take in");
        co_return;
    }
    GetIn();
    opened = true;
    temp = true;
    co_await WaitSeconds(waitTime);
    temp = false;
}

void EnterExitCar::GetIn()
{
    if (InputManager* input = WorldContext::Get<InputManager>()) input->SetCarUI();
    isPlayerIn = true;
    ChaseCamera* chase = ChaseCamera::Current();
    if (chase)
        if (GameObject* cam = chase->cameraObject.Get()) cam->SetActive(true);
    if (GameObject* cam = carCamera.Get()) cam->SetActive(true);
    if (chase) {
        chase->cameraSwitchCount = 10;
        chase->ChangeCamera();
        chase->SetPlayerCar(&gameObject());
    }
    if (GameObject* p = player.Get()) {
        // With a zero local position and no local rotation the root sits at the car's own origin
        // and rides along with it while switched off.
        p->transform().SetParent(&transform(), false);
        p->transform().SetLocalPosition(Vec3(0));
        p->transform().SetLocalRotation(QuatIdentity());
        // The rain follows the car from here on, as the player is about to be switched off.
        if (WeatherManager* weather = WorldContext::Get<WeatherManager>()) weather->RainFollows(&gameObject());
        p->SetActive(false);
    }
    CarController* car = carController.Get();
    if (car) car->canControl = true;
    if (GameObject* d = dashboard.Get()) {
        d->SetActive(true);
        if (Dashboard* board = d->GetComponent<Dashboard>()) board->GetVehicle(car);
    }
    // An engine still running, as keepEnginesAlive can leave it after the last ride, is not
    // started again. Without a car controller the message is sent all the same.
    if (!car || !car->engineRunning) gameObject().SendMessage("StartEngine", {}, SendMode::RequireReceiver);
    if (GameObject* point = getOutPosition.Get()) point->SetActive(false);
}

void EnterExitCar::CarExit()
{
    GetOut();
    opened = false;
    // Clearing temp along with opened lets the player get back in at once, even within waitTime of
    // the last entry.
    temp = false;
    if (!isPlayerIn)
        if (CarController* car = carController.Get()) car->canControl = false;
    if (GuiManager* hud = WorldContext::Get<GuiManager>()) {
        hud->ShowCarIn(true);
        hud->ShowCarOut(false);
    }
    if (CreatureSpawns* spawner = WorldContext::Get<CreatureSpawns>()) spawner->StartSpawn();
}

void EnterExitCar::GetOut()
{
    isPlayerIn = false;
    GameObject* p = player.Get();
    if (p) {
        // Detached first, so that the car is no longer the parent when the world position and
        // rotation are set below.
        p->transform().SetParent(nullptr, true);
        if (GameObject* point = getOutPosition.Get())
            p->transform().SetPositionAndRotation(point->transform().Position(), point->transform().Rotation());
        // Keeps the heading and drops pitch and roll: leaving a car that faces 90 degrees and is
        // pitched by 20, the player ends at (0, 90, 0).
        p->transform().SetRotation(QuatEuler(0, p->transform().Heading(), 0));
    }
    if (GameObject* cam = carCamera.Get()) cam->SetActive(false);
    if (p) p->SetActive(true);
    // Hands the rain back from the car; with no player it stays where it was.
    if (WeatherManager* weather = WorldContext::Get<WeatherManager>(); weather && p) weather->RainFollows(p);
    CarController* car = carController.Get();
    if (car) car->canControl = false;
    // Unless the settings keep engines alive, the engine stops here, and the next GetIn sends
    // StartEngine.
    if (car && !Settings().keepEnginesAlive) car->engineRunning = false;
    if (GameObject* d = dashboard.Get()) d->SetActive(false);
    if (GameObject* point = getOutPosition.Get()) point->SetActive(true);
    if (InputManager* input = WorldContext::Get<InputManager>()) input->SetPlayerUI();
}
