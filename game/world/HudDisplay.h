#pragma once
// The world's HUD as the lower parts use it: the saving panel of a save, the game-over panel and
// the damage overlay, the health display and the hit mark of the player's health. Found as
// WorldContext::Get<HudDisplay>(), which the HUD fills as it is made; with none nothing shows.

#include "engine/core/Behaviour.h"

class HudDisplay : public Behaviour {
public:
    ~HudDisplay() override;
    virtual void ShowSaving() = 0;        // pauses play behind the saving panel for a moment
    virtual void ShowNotSaved() = 0;      // the same, the panel telling that the game could not be saved
    virtual void ShowGO(bool a) = 0;      // the game-over panel, paused and the music muted, or back to play
    virtual void SetDamage(float a) = 0;  // the full-screen damage overlay's opacity, 0..1
    virtual void SetHealth(float /*health*/, float /*maximum*/, bool /*regenerating*/) {}  // the health display
    virtual void ShowHit(float /*bearing*/) {}  // the mark of a hit from bearing degrees clockwise of ahead
};
