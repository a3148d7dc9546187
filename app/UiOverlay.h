#pragma once
// Hands the UI's draw list to the renderer's 2D overlay each frame, keeping one texture per picture.

class Renderer;

class UiOverlay {
public:
    static void Install(Renderer& renderer);  // after UiSystem::Install
    static void Release();                    // frees the textures it made
};
