/*
 * Asks the HUD for the car hint whenever a collider tagged Player enters the volume.
 */
#include "game/vehicle/CarLabelTrigger.h"

#include "engine/physics/Collider.h"
#include "game/hud/GuiManager.h"

void CarLabelTrigger::OnTriggerEnter(Collider& other)
{
    if (!other.gameObject().CompareTag("Player")) return;
    if (GuiManager* hud = WorldContext::Get<GuiManager>()) hud->ShowCarLabel();
}
