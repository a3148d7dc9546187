/*
 * Keeps the listener in Audio's list while it is enabled.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/Audio.h"

void AudioListener::OnEnable() { Audio::Add(this); }

void AudioListener::OnDisable() { Audio::Remove(this); }
