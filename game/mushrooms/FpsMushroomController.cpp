/*
 * Decides each frame whether the active mushroom can be taken and carries the take through. Update
 * projects the mushroom found in WorldContext, Takeable tests the screen position, and EnableTake
 * switches the button, the zoom and the pulse only when the answer changes. A release of the
 * button calls TakeMushroom, which does the scoring at once but queues the object in taken and
 * leaves its removal to a delayed DespawnMushroom. Start has to run InitCamera first, since the
 * camera, its pixel size and the button come from there.
 */
#include "game/mushrooms/FpsMushroomController.h"

#include "engine/audio/AudioSource.h"
#include "engine/controls/ControlButton.h"
#include "engine/core/Engine.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/CameraComponent.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "game/hud/GuiManager.h"
#include "game/input/InputManager.h"
#include "game/mushrooms/Mushroom.h"
#include "game/mushrooms/PlayerHand.h"
#include "game/mushrooms/SpawnManager.h"
#include "game/saved/GameSaver.h"

#include <algorithm>

void FpsMushroomController::Describe(TypeInfo<FpsMushroomController>& t)
{
    t.InWorld<FpsMushroomController, MushroomCounter>();

    t.Field("aSourceVolume", &FpsMushroomController::aSourceVolume)
        .Field("yesClip", &FpsMushroomController::yesClip)
        .Field("noClip", &FpsMushroomController::noClip)
        .Field("grabClip", &FpsMushroomController::grabClip)
        .Op("TakeMushroom", &FpsMushroomController::TakeMushroom)
        .Op("DespawnMushroom", &FpsMushroomController::DespawnMushroom);
}

void FpsMushroomController::OnDestroy()
{
    // A listener id of 0 stands for none registered. The button belongs to the input side and may
    // be gone already, hence the test through the Ref.
    if (ControlButton* b = btnTake.Get(); b && releaseListener) b->RemoveReleaseListener(releaseListener);
    releaseListener = 0;
}

void FpsMushroomController::InitCamera()
{
    if (init) return;
    thisCamera = CameraComponent::main();
    if (CameraComponent* cam = thisCamera.Get()) {
        w = float(cam->pixelWidth());
        h = float(cam->pixelHeight());
    }
    if (InputManager* input = WorldContext::Get<InputManager>()) btnTake = input->btnTake;
    if (ControlButton* b = btnTake.Get()) {
        // The listener holds a Ref and not a bare pointer, so a release after this controller is
        // gone does nothing.
        Ref<FpsMushroomController> self(this);
        releaseListener = b->AddReleaseListener([self] {
            if (self) self->TakeMushroom();
        });
    }
    // Set whether or not the camera and button were found, so the lookup is made once; without a
    // camera Update keeps the take disabled.
    init = true;
}

void FpsMushroomController::Start()
{
    InitCamera();
    GameObject* holder = GameObject::Create("MushroomSounds", gameObject().GetScene());
    holder->transform().SetParent(&transform(), false);
    source = holder->AddComponent<AudioSource>();
    source->playOnAwake = false;
    source->volume = aSourceVolume;
    cMushrooms = GameSaver::playerMushrooms;
    if (cMushrooms < 0 || cMushrooms > kMaxMushrooms) {
        const int held = std::clamp(cMushrooms, 0, kMaxMushrooms);
        Log::Warning("FpsMushroomController: the stored playerMushrooms " + std::to_string(cMushrooms) +
                     " is outside 0.." + std::to_string(kMaxMushrooms) + "; " + std::to_string(held) + " is used");
        cMushrooms = held;
    }
    if (GuiManager* gui = WorldContext::Get<GuiManager>()) gui->SetMushrooms(cMushrooms);
    // enableTake starts as true, so this first call passes the equality test in EnableTake and
    // really puts the button into its dead state.
    EnableTake(false);
}

bool FpsMushroomController::Takeable(Vec3 p) const
{
    // No upper bound: a mushroom at or above the top edge still counts; the reach is the volume.
    return p.x > kBand * w && p.x < (1 - kBand) * w && p.z > 0 && p.y > kBand * h;
}

void FpsMushroomController::Update()
{
    if (!checkS) return;
    Mushroom* active = WorldContext::Get<Mushroom>();
    GameObject* m = active ? &active->gameObject() : nullptr;
    CameraComponent* cam = thisCamera.Get();
    // The active mushroom can vanish while the test is running; the button must not stay live
    // without one.
    if (!m || !cam) {
        EnableTake(false);
        return;
    }
    EnableTake(Takeable(cam->WorldToScreenPoint(m->transform().Position())));
}

// Each tween starts from 60 or 45, not from where the last one got to, and none cancels another.
void FpsMushroomController::Zoom(float from, float to)
{
    Ref<CameraComponent> cam = thisCamera;
    if (!cam) return;
    Tweens::Value(
        from, to, kZoomTime,
        [cam](float v) {
            // Tested at every step, because the camera may be destroyed before the tween ends.
            if (cam) cam->fieldOfView = v;
        },
        &gameObject());
}

void FpsMushroomController::EnableTake(bool a)
{
    // Update calls this every frame; without this return the zoom and the pulse would restart each
    // time.
    if (a == enableTake) return;
    ControlButton* button = btnTake.Get();
    if (button) button->SetLive(a);
    CanvasGroup* group = button ? button->GetComponent<CanvasGroup>() : nullptr;
    if (a) {
        Zoom(kWide, kZoomed);
        if (group) group->alpha = 1;
        if (button)
            Tweens::ScaleLocal(button->transform(), Vec3(kPulseScale), kPulseTime).SetLoops(-1, LoopType::PingPong);
    } else {
        Zoom(kZoomed, kWide);
        if (button) {
            // The pulse loops without end, so it is cancelled before the scale is reset; otherwise
            // it would go on overwriting the scale. It may have stopped anywhere between 1 and
            // 0.85.
            Tweens::Cancel(&button->gameObject());
            button->transform().SetLocalScale(Vec3(1));
        }
        if (group) group->alpha = 0.5f;
    }
    enableTake = a;
}

void FpsMushroomController::TakeMushroom()
{
    ControlButton* button = btnTake.Get();
    // A release can reach the listener while the button is dead, so liveness is checked here as
    // well.
    if (!button || !button->live) return;
    Mushroom* m = WorldContext::Get<Mushroom>();
    if (!m) return;
    GameObject* go = &m->gameObject();
    // Stops Update's test, which would otherwise make the button live again for the same mushroom
    // during the delay before it is removed.
    checkS = false;
    taken.emplace_back(go);

    std::shared_ptr<AudioClip> clip = noClip;
    // The count is still the one before this take, so a scoring mushroom picked at 0 always gets
    // yesClip; later ones get it only on a low draw, and otherwise grabClip. A score of 0 keeps
    // noClip.
    if (m->scores != 0) clip = cMushrooms == 0 || Random::Range(0, 100) < 10 ? yesClip : grabClip;
    if (AudioSource* s = source.Get(); s && clip) s->PlayOneShot(clip);

    GuiManager* gui = WorldContext::Get<GuiManager>();
    // Asked before the kind is recorded, so the label appears only for the first of its kind.
    if (!GameSaver::GetCheckMushroom(m->mushroomId)) {
        GameSaver::SetCheckMushroom(m->mushroomId);
        if (gui) gui->ShowAddLabel();
    }
    if (gui && m->scores == 0) gui->ShowPoisonLabel();  // the count does not move: say why
    // Added in long long so the sum cannot overflow before it is clamped: 999998 plus 5 gives
    // 999999, and 2 minus 5 gives 0.
    cMushrooms = int(std::clamp<long long>((long long)cMushrooms + m->scores, 0, kMaxMushrooms));
    if (gui) gui->SetAddMushrooms(cMushrooms);
    if (PlayerHand* hand = WorldContext::Get<PlayerHand>()) hand->ShowHand(m->mushroomId);
    // Called by name, which must match the operation in Describe.
    Invoke("DespawnMushroom", kDespawnDelay);
    EnableTake(false);
}

// The oldest take still waiting: each take schedules its own call, so a second take within the
// quarter second removes both mushrooms, in order.
void FpsMushroomController::DespawnMushroom()
{
    if (taken.empty()) return;
    Ref<GameObject> go = taken.front();
    // Popped before the object is checked, so a mushroom destroyed in the meantime still uses up
    // its own call and the queue stays in step.
    taken.pop_front();
    if (!go) return;
    // Within the delay another mushroom may have become the active one; the slot is cleared only
    // if it still holds the one being removed.
    if (Mushroom* active = WorldContext::Get<Mushroom>(); active && &active->gameObject() == go.Get())
        WorldContext::Set<Mushroom>(nullptr);
    SpawnManager::Despawn(go.Get());
}
