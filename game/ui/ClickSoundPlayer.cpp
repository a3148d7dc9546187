/*
 * Plays the click through one shared object, copied from a template when first needed and then
 * kept in static references.
 */
#include "game/ui/ClickSoundPlayer.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/FieldCodecs.h"
#include "engine/data/Resources.h"

void ClickSoundPlayer::Describe(TypeInfo<ClickSoundPlayer>& t) { t.Field("clickClip", &ClickSoundPlayer::clickClip); }

void ClickSoundPlayer::ResetStatics()
{
    // Left set, init would make the next world's clicks skip the creation and find empty
    // references.
    init = false;
    aSource = nullptr;
    clickSound = nullptr;
}

// The statics are filled only once, so the object has to outlive scene changes.
void ClickSoundPlayer::OnCreate() { DontDestroyOnLoad(gameObject()); }

void ClickSoundPlayer::PlayClick()
{
    if (!init) {
        GameObject* t = Resources::LoadTemplate("ClickSound");
        // init stays false here, so the next click tries the template again.
        if (!t) return;
        GameObject* copy = Instantiate(*t);
        clickSound = copy->GetComponent<ClickSoundPlayer>();
        aSource = copy->GetComponent<AudioSource>();
        init = true;
    }
    if (aSource && clickSound) aSource->PlayOneShot(clickSound->clickClip);
}
