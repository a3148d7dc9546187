#include "game/environment/AutoGraphics.h"

#include "engine/core/Engine.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Time.h"
#include "engine/device/Device.h"
#include "engine/render/GraphicsQuality.h"
#include "engine/render/Light.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/tween/Tweens.h"
#include "game/saved/GameSaver.h"

namespace {

// One row of the preset table. Resolution 0 leaves the shadow map as it is. Detail scales the
// distances at which the forest is drawn simpler.
struct Preset {
    int level;
    float farClipAndroid, farClipOther;
    int antiAliasing;
    ShadowQuality shadows;
    int shadowResolution;
    float detail;          // scales the distances at which the forest is drawn simpler
    float smallest;        // things narrower than this share of their distance are not drawn
    float shadowDistance;  // metres of shadows in front of the view: nearer packs the map's texels tighter
    float coverDistance;   // metres of grass, ferns and litter round the player
};

constexpr int medium = 1024, high = 2048;

constexpr Preset presets[] = {
    {-1, 125, 125, 0, ShadowQuality::None, 0, 0.6f, 0.004f, 40, 12},       // also disables the post-processing
    {0, 200, 200, 0, ShadowQuality::Hard, medium, 0.8f, 0.0025f, 30, 16},  // also gives the sun hard shadows
    {1, 250, 300, 2, ShadowQuality::Hard, high, 1, 0.0015f, 40,
     22},  // 2 samples and a high-resolution shadow map from here up
    {2, 300, 350, 2, ShadowQuality::Hard, high, 1, 0.0015f, 50, 28},  // the highest the measurement picks
    {3, 350, 400, 2, ShadowQuality::Hard, high, 1, 0.0015f, 60, 34},
};

}  // namespace

void AutoGraphics::Describe(TypeInfo<AutoGraphics>& t)
{
    t.Field("fps", &AutoGraphics::fps).Field("fpsC", &AutoGraphics::fpsC).Field("aFps", &AutoGraphics::aFps);
    t.Op("SetAutoGraphics", &AutoGraphics::SetAutoGraphics);
}

void AutoGraphics::StartAutoGraphics()
{
    if (GameSaver::AutoGraphics) {
        SetGraphics(GameSaver::CShadows);
        return;
    }
    Application::targetFrameRate = measuringFrameRate;
    Ref<AutoGraphics> measuring = GameObject::Create("AutoGraphics")->AddComponent<AutoGraphics>();
    Tweens::DelayedCall(
        measureSeconds,
        [measuring] {
            SetRunFrameRate();
            if (AutoGraphics* a = measuring.Get()) a->SetAutoGraphics();
        },
        &measuring->gameObject());
}

// One cap for every run of a platform: the measurement raises it to 60 for its 3 s, so that a
// fast device can show it is fast, and then puts back the cap the run started with rather than
// one of its own (which made the measured run slower than every later one).
int AutoGraphics::RunFrameRate(bool android) { return android ? androidFrameRate : otherFrameRate; }
void AutoGraphics::SetRunFrameRate() { Application::targetFrameRate = RunFrameRate(Device::IsAndroid()); }

// A frame of no length has no rate; counting it would make the mean infinite.
void AutoGraphics::Update()
{
    if (Time::unscaledDeltaTime <= 0) return;
    fps += 1 / Time::unscaledDeltaTime;
    fpsC += 1;
    aFps = fps / float(fpsC);
}

int AutoGraphics::LevelFor(float meanFps)
{
    if (meanFps > 45) return 2;
    if (meanFps >= 30) return 1;
    if (meanFps >= 20) return 0;
    return -1;
}

void AutoGraphics::SetAutoGraphics()
{
    if (GameSaver::AutoGraphics) return;
    int level = LevelFor(aFps);
    GameSaver::CShadows = level;
    SetGraphics(level);
    GameSaver::AutoGraphics = true;
}

void AutoGraphics::SetGraphics(int a) { SetGraphics(a, Device::IsAndroid()); }

void AutoGraphics::SetGraphics(int a, bool android)
{
    const Preset* row = nullptr;
    for (const Preset& p : presets)
        if (p.level == a) row = &p;
    if (!row) return;

    // Every view of the world, the walking and the chase camera alike, and any made later.
    GraphicsQuality::SetViewDistance(android ? row->farClipAndroid : row->farClipOther);
    GraphicsQuality::antiAliasing = row->antiAliasing;
    GraphicsQuality::shadows = row->shadows;
    if (row->shadowResolution > 0) GraphicsQuality::shadowResolution = row->shadowResolution;
    GraphicsQuality::detailDistance = row->detail;
    GraphicsQuality::smallestDrawn = row->smallest;
    GraphicsQuality::shadowDistance = row->shadowDistance;
    GraphicsQuality::coverDistance = row->coverDistance;

    if (a == 0)
        if (Light* sun = FindObjectOfType<Light>()) sun->shadows = ShadowMode::Hard;
    // The scene is expected to hold one volume; disabling every one keeps the lowest preset free of
    // post-processing even when a designer left a second.
    if (a == -1)
        for (PostProcessVolume* volume : FindObjectsOfType<PostProcessVolume>()) volume->SetEnabled(false);
}
