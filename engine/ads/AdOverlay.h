#pragma once
// The full-screen ad drawn over everything: a dark backdrop that takes every press, and on it the
// network's card in the game's skin (the UI atlas's panel, plate and Close icon) with a moving dot,
// its name, a countdown "Reward in 3" and a close button named btnAdClose (there from the start on a skippable ad, else
// when the countdown ends). While it is up the game is paused, as it would be when a real ad takes the screen and the
// app loses focus: the time scale is held at 0.0001 and the held keys are let go; closing puts the time scale back.

#include "engine/ads/AdScreen.h"
#include "engine/core/Object.h"

class GameObject;

class AdOverlay : public AdScreen {
public:
    static constexpr int kSortOrder = 30000;            // above every canvas of the game
    static constexpr float kPausedTimeScale = 0.0001f;  // the engine's pause, never 0
    static constexpr const char* kCloseButton = "btnAdClose";

    void Present(const AdShow& show, std::function<void(bool watched)> closed) override;
    bool Showing() const override;

private:
    Ref<GameObject> root;
};
