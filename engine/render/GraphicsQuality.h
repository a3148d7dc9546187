#pragma once
// The device-dependent drawing knobs a graphics preset turns; the drawing service hands them to the
// renderer at the next frame. Values the renderer refuses are logged once and leave it as it was.

#include "engine/render/RenderTypes.h"

struct GraphicsQuality {
    static inline int antiAliasing = 0;                         // samples: 0, 2 or 4
    static inline ShadowQuality shadows = ShadowQuality::Hard;  // None or Hard
    static inline int shadowResolution = 1024;                  // 512, 1024 or 2048 texels square
    static inline float shadowDistance = 50;                    // how far from the main view shadows reach
    static inline float detailDistance = 1;       // scales where forests switch to simpler meshes (below 1: sooner)
    static inline float smallestDrawn = 0.0015f;  // things narrower than this share of their distance are not drawn
    static inline float coverDistance = 20;       // how far round the view ground cover (grass, litter) is drawn
    // How far the views of the world see: the far clip of every camera tagged "MainCamera", those
    // enabled now and any enabled later (the walking view, the chase view, a player made after the
    // preset). 0 leaves each camera its own farClipPlane.
    static inline float viewDistance = 0;
    static void SetViewDistance(float farClip);  // sets it and gives it to the cameras enabled now

    static QualitySettings Settings();  // as the renderer takes them
    static void Reset();                // back to the defaults above
};
