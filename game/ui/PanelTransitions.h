#pragma once
// Shows and hides any panel with the game's one transition: fade in with a slight shrink, or fade
// out and deactivate. Both run on real time, so they play at full speed while the game is paused.

class GameObject;

class PanelTransitions {
public:
    static void ShowPanel(GameObject& panel);
    static void HidePanel(GameObject& panel);

    static constexpr float kDuration = 0.25f;
};
