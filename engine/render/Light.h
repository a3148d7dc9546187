#pragma once
// The sun: a directional light shining along its transform's forward. Only the first enabled one lights
// and shadows the scene.

#include "engine/core/Behaviour.h"
#include "engine/render/RenderTypes.h"

template <>
struct EnumNames<ShadowMode> {
    static constexpr EnumName<ShadowMode> values[] = {{ShadowMode::None, "none"}, {ShadowMode::Hard, "hard"}};
};

class Light : public Behaviour {
public:
    Color colour{1.0f, 0.96f, 0.88f, 1};
    float intensity = 1;
    ShadowMode shadows = ShadowMode::Hard;

    static void Describe(TypeInfo<Light>& t);
    LightId Id() const { return id; }  // in Graphics::renderer(); none before the first push

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class Graphics;
    void Sync();

    LightId id;
    DirectionalLight applied;
};
