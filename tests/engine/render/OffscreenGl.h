#pragma once
// GL tests draw with the offscreen video driver unless the caller chose one, so they need no display
// and never open a window on a developer's desktop; nothing then reaches the X server or, through it,
// a session bus whose connection SDL keeps until SDL_Quit. SDL's video and GL library stay loaded for
// the whole run: otherwise each closed window unloads Mesa, and the leak checker at exit sees the
// driver's still-reachable allocations as leaks from an unknown module.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

class KeepGlLoaded : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!std::getenv("SDL_VIDEODRIVER")) {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            unsetenv("DISPLAY");
        }
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) SDL_GL_LoadLibrary(nullptr);
    }
};

// One per test binary that draws with GL.
inline const auto* const keepGlLoaded = ::testing::AddGlobalTestEnvironment(new KeepGlLoaded);
