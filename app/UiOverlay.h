#pragma once
// Hands the UI's draw list to the renderer's 2D overlay each frame, keeping one texture per picture.

class UiOverlay {
public:
    static void Install();  // after UiSystem::Install and Graphics::Install
};
