/*
 * Base for tests that need cameras and drawing without a GPU. SetUp clears the shared quality
 * settings, then installs the renderer before giving it a screen size; R() reads that renderer
 * afresh on each call.
 */
#pragma once
// A fresh world with the drawing components on the null renderer at 1280 x 720.

#include "EngineFixture.h"
#include "engine/data/SceneManager.h"
#include "engine/render/CameraComponent.h"
#include "engine/render/Graphics.h"
#include "engine/render/GraphicsQuality.h"
#include "engine/render/NullRenderer.h"

class GraphicsTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        RegisterRenderComponents();
        GraphicsQuality::Reset();
        Graphics::Install(std::make_unique<NullRenderer>());
        Graphics::SetScreenSize(1280, 720);
        SceneManager::Install();
    }

    // With the default tag the result can become the main camera. Tag and pose are set before the
    // component is added.
    static CameraComponent* MakeCamera(const std::string& tag = "MainCamera", Vec3 position = Vec3(0),
                                       Quat rotation = QuatIdentity())
    {
        GameObject* go = GameObject::Create("Camera");
        go->tag = tag;
        go->transform().SetPositionAndRotation(position, rotation);
        return go->AddComponent<CameraComponent>();
    }

    static Renderer& R() { return Graphics::renderer(); }
};
