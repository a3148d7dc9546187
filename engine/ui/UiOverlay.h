#pragma once
// Hands the UI's draw list to the renderer's 2D overlay each frame, keeping one texture per picture.
// The UI stays free of the renderer and the renderer of the UI; this is where the two meet.

#include <cstddef>

class UiOverlay {
public:
    static void Install();         // after UiSystem::Install and Graphics::Install; again: nothing
    static bool Installed();       // since Install, until Engine::Shutdown
    static size_t TextureCount();  // pictures that hold a renderer texture now
};
