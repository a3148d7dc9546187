#pragma once
// The scene's colour grading and vignette over the 3D view. While no volume is enabled on an active
// object, there is no post-processing; the lowest graphics preset simply disables the volume.

#include "engine/core/Behaviour.h"
#include "engine/render/RenderTypes.h"

class PostProcessVolume : public Behaviour {
public:
    float contrast = 1;      // 1 leaves it; above 1 steepens around mid-grey
    float saturation = 1;    // 0 grey, 1 unchanged
    Color tint{1, 1, 1, 1};  // multiplies the picture
    float vignette = 0;      // 0 none, 1 black corners

    static void Describe(TypeInfo<PostProcessVolume>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;
};
