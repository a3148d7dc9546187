/*
 * Plays the click through one shared object: PlayClick looks it up in the world, builds it from a
 * template if there is none, then sounds its clip.
 */
#include "game/ui/ClickSoundPlayer.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/FieldCodecs.h"
#include "engine/data/Resources.h"

void ClickSoundPlayer::Describe(TypeInfo<ClickSoundPlayer>& t)
{
    t.InWorld<ClickSoundPlayer>();
    t.Field("clickClip", &ClickSoundPlayer::clickClip);
}

void ClickSoundPlayer::OnCreate() { DontDestroyOnLoad(gameObject()); }

void ClickSoundPlayer::PlayClick()
{
    ClickSoundPlayer* player = WorldContext::Get<ClickSoundPlayer>();
    if (!player) {
        GameObject* t = Resources::LoadTemplate("ClickSound");
        // No template means no sound, and the next click tries to load it again.
        if (!t) return;
        GameObject* copy = Instantiate(*t);
        player = copy->GetComponent<ClickSoundPlayer>();
        if (!player) {  // a template that cannot click: nothing to keep
            Destroy(copy);
            return;
        }
    }
    // A player without an AudioSource stays silent but is not destroyed.
    if (AudioSource* source = player->GetComponent<AudioSource>()) source->PlayOneShot(player->clickClip);
}
