/*
 * Turns the HUD's get-in button on and off as a collider tagged Player enters and leaves; other
 * colliders, or a world without a HUD, change nothing.
 */
#include "game/vehicle/CarDoorScript.h"

#include "engine/physics/Collider.h"
#include "game/hud/GuiManager.h"

void CarDoorScript::OnTriggerEnter(Collider& other)
{
    if (!other.gameObject().CompareTag("Player")) return;
    if (GuiManager* hud = WorldContext::Get<GuiManager>()) hud->ShowCarIn(true);
}

void CarDoorScript::OnTriggerExit(Collider& other)
{
    if (!other.gameObject().CompareTag("Player")) return;
    if (GuiManager* hud = WorldContext::Get<GuiManager>()) hud->ShowCarIn(false);
}
