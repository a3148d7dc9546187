#pragma once
// The scene's sky and fog. One per scene; the last one enabled rules. When it starts, the ambient
// light is taken from its sky; a later sky change (a weather) keeps the old ambient until
// RefreshAmbient(). A sky that carries fog distances (SkyMaterial::HasFog) sets the fog's reach.

#include "engine/core/Behaviour.h"
#include "engine/render/SkyMaterial.h"

class RenderSettings : public Behaviour {
public:
    std::shared_ptr<SkyMaterial> skybox = SkyMaterial::Preset("ClearDay");  // by name in data
    bool fog = true;
    bool fogMatchesSky = true;  // the fog takes the sky's horizon colour, for a clean skyline
    Color fogColour{0.70f, 0.82f, 0.92f, 1};
    float fogStart = 30;  // metres from the camera, unless the sky carries its own distances
    float fogEnd = 230;   // keep it just short of the main camera's far clip

    static void Describe(TypeInfo<RenderSettings>& t);
    static RenderSettings* current();  // nullptr when the loaded scenes have none
    void RefreshAmbient();             // ambient light from the current sky now; "RefreshAmbient" in data

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Graphics;
    void Sync();

    std::shared_ptr<SkyMaterial> appliedSky;
    Fog appliedFog;
    bool fogPushed = false;
    bool refreshAmbient = false;
};
