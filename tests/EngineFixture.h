#pragma once
// A fresh world per test, stepped with a fixed frame time.

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Log::SetStderr(false);
        Engine::Init();
    }
    void TearDown() override
    {
        Engine::Shutdown();
        Log::SetStderr(true);
    }
    // Runs frames of dt seconds until `seconds` of real time have passed.
    void Run(double seconds, double dt = 0.02)
    {
        int frames = int(seconds / dt + 0.5);
        for (int i = 0; i < frames; ++i) Engine::Frame(dt);
    }
    void Frames(int n, double dt = 0.02)
    {
        for (int i = 0; i < n; ++i) Engine::Frame(dt);
    }
};
