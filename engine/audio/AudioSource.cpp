/*
 * Keeps a source in the audio server in step with the fields of a component. Fields are plain data
 * that can change without notice, so Sync compares them with the copies in applied and sends what
 * differs. Playback calls and queries go through Sync first, so the server acts on current values.
 * OnCreate obtains the source id that the rest depends on, and an id of 0 turns those calls into
 * no-ops.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/Audio.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"

void AudioSource::Describe(TypeInfo<AudioSource>& t)
{
    t.Field("clip", &AudioSource::clip);
    t.Field("volume", &AudioSource::volume);
    t.Field("pitch", &AudioSource::pitch);
    t.Field("mute", &AudioSource::mute);
    t.Field("loop", &AudioSource::loop);
    t.Field("playOnAwake", &AudioSource::playOnAwake);
    t.Field("spatialBlend", &AudioSource::spatialBlend);
    t.Field("minDistance", &AudioSource::minDistance);
    t.Field("maxDistance", &AudioSource::maxDistance);
    t.Op("Play", &AudioSource::Play);
    t.Op("Stop", &AudioSource::Stop);
}

void AudioSource::OnCreate()
{
    AudioServer& server = Audio::Server();
    source = server.CreateSource();
    server.SetEnabled(source, false);  // until OnEnable
    // Sync skips fields that equal these defaults, so a new server source has to start with the
    // same values.
    applied = Applied{};
    server.SetPosition(source, AudioSpace(applied.position = transform().Position()));
    Sync();
}

void AudioSource::OnEnable()
{
    // Fields go out before the source is enabled, and Play comes last because a disabled source
    // ignores it.
    if (!Sync()) return;
    Audio::Server().SetEnabled(source, true);
    Audio::Add(this);
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable()
{
    // Stands outside the check so that Audio::Add is undone even when the server has already gone.
    Audio::Remove(this);
    if (source && Audio::Installed()) Audio::Server().SetEnabled(source, false);
}

void AudioSource::OnDestroy()
{
    if (source && Audio::Installed()) Audio::Server().DestroySource(source);
    source = 0;
}

bool AudioSource::Sync() const
{
    if (!source || !Audio::Installed()) return false;
    AudioServer& server = Audio::Server();
    Applied& a = applied;
    // Each assignment records the value as it is sent: a volume going from 1 to 0.5 is sent once,
    // and the next Sync finds no difference. Clips compare by pointer, so samples edited in place
    // go unnoticed.
    if (clip != a.clip) server.SetClip(source, a.clip = clip);
    if (volume != a.volume) server.SetVolume(source, a.volume = volume);
    if (pitch != a.pitch) server.SetPitch(source, a.pitch = pitch);
    if (mute != a.mute) server.SetMute(source, a.mute = mute);
    if (loop != a.loop) server.SetLoop(source, a.loop = loop);
    if (spatialBlend != a.spatialBlend) server.SetSpatialBlend(source, a.spatialBlend = spatialBlend);
    if (minDistance != a.minDistance || maxDistance != a.maxDistance)
        server.SetDistances(source, a.minDistance = minDistance, a.maxDistance = maxDistance);
    return true;
}

void AudioSource::Play()
{
    if (!Sync()) return;
    AudioServer& server = Audio::Server();
    // Sync does not cover position, so it is sent here for the sound to start where the object is
    // now.
    server.SetPosition(source, AudioSpace(applied.position = transform().Position()));
    server.Play(source);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& shot, float volumeScale)
{
    // Sync is tested first, so changed fields reach the server even when shot is null.
    if (!Sync() || !shot) return;
    AudioServer& server = Audio::Server();
    server.SetPosition(source, AudioSpace(applied.position = transform().Position()));
    server.PlayOneShot(source, shot, volumeScale);
}

void AudioSource::Stop()
{
    if (Sync()) Audio::Server().Stop(source);
}

bool AudioSource::isPlaying() const { return Sync() && Audio::Server().IsPlaying(source); }

float AudioSource::time() const { return Sync() ? Audio::Server().Time(source) : 0.f; }
