#pragma once
// On the player: while the player stands in a mushroom's trigger volume, tests every frame whether
// it lies in the middle band of the view and makes the take button live (the view narrows, the
// button pulses) or dead; releasing a live button takes the mushroom: a sound, the picked-kinds
// record, the running count, the hand and, a quarter of a second later, the mushroom's return.

#include "engine/audio/AudioClip.h"
#include "engine/core/Behaviour.h"
#include "game/world/MushroomCounter.h"

#include <deque>
#include <memory>

class AudioSource;
class CameraComponent;
class ControlButton;

class FpsMushroomController : public MushroomCounter {
public:
    Ref<ControlButton> btnTake;  // from the input manager at the first frame
    bool enableTake = true;      // whether the button is live
    Ref<CameraComponent> thisCamera;
    float w = 0, h = 0;  // the camera's pixel size, read once
    bool init = false;
    bool checkS = false;                          // the screen test runs each frame
    int cMushrooms = 0;                           // 0..kMaxMushrooms
    static constexpr int kMaxMushrooms = 999999;  // what the count holds at most, stored or picked
    float aSourceVolume = 0.75f;
    std::shared_ptr<AudioClip> yesClip, noClip, grabClip;

    static constexpr float kBand = 0.15f;      // of the width left and right, and of the height below
    static constexpr float kZoomed = 45;       // field of view while the button is live
    static constexpr float kWide = 60;         // and while it is dead
    static constexpr float kZoomTime = 0.25f;  // seconds
    static constexpr float kPulseScale = 0.85f;
    static constexpr float kPulseTime = 0.75f;     // each way
    static constexpr float kDespawnDelay = 0.25f;  // from the take to the mushroom's return

    static void Describe(TypeInfo<FpsMushroomController>& t);

    void InitCamera();
    void EnableTake(bool a);
    void TakeMushroom();
    void DespawnMushroom();
    bool Takeable(Vec3 screen) const;  // the band test on a screen position

    int CMushrooms() const override { return cMushrooms; }

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Zoom(float from, float to);

    Ref<AudioSource> source;
    std::deque<Ref<GameObject>> taken;  // oldest first; each waits for its own DespawnMushroom
    int releaseListener = 0;
};
