#include "game/player/FootstepZone.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/FieldCodecs.h"
#include "engine/physics/Collider.h"
#include "game/player/FpsController.h"

namespace {
// Slots 0 and 1 of the controller's clips; a shorter list on either side writes what there is.
void UseClips(const std::vector<std::shared_ptr<AudioClip>>& clips, FpsController& controller)
{
    for (size_t i = 0; i < 2 && i < clips.size() && i < controller.m_FootstepSounds.size(); ++i)
        controller.m_FootstepSounds[i] = clips[i];
}
}  // namespace

void FootstepZone::Describe(TypeInfo<FootstepZone>& t)
{
    t.Field("houseFootsteps", &FootstepZone::houseFootsteps).Field("forestFootsteps", &FootstepZone::forestFootsteps);
}

void FootstepZone::OnTriggerEnter(Collider& other)
{
    if (!other.gameObject().CompareTag("Player")) return;
    FpsController* controller = FpsController::fpsController();
    if (!controller) return;
    if (auto* source = controller->GetComponent<AudioSource>()) source->volume = kInsideVolume;
    UseClips(houseFootsteps, *controller);
}

void FootstepZone::OnTriggerExit(Collider& other)
{
    FpsController* controller = FpsController::fpsController();
    if (!controller) return;
    // Any collider leaving quietens the steps; only the player takes the forest clips back.
    if (auto* source = controller->GetComponent<AudioSource>()) source->volume = kOutsideVolume;
    if (other.gameObject().CompareTag("Player")) UseClips(forestFootsteps, *controller);
}
