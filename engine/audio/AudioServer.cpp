/*
 * Maps source ids to backend voices. Each source stores its own settings and pushes them to
 * whatever voices it holds, so values set before anything plays still take effect. The main voice
 * is created by the first successful Play and kept until the source is destroyed, while a
 * one-shot's voice is given back once it ends or is stopped. Update must run regularly: it
 * advances the backend, collects finished one-shots and reports main clips that ended.
 */
#include "engine/audio/AudioServer.h"

#include <algorithm>
#include <cmath>

namespace {
// One source rarely needs more; the oldest one-shot gives its voice to the newest beyond this.
constexpr std::size_t kMaxOneShots = 8;
}

AudioServer::AudioServer(std::unique_ptr<AudioBackend> backend_) : backend(std::move(backend_)) {}

// StopAll leaves the main voice allocated, so it is given back separately, while the backend still
// exists.
AudioServer::~AudioServer()
{
    for (auto& [id, s] : sources) {
        StopAll(s);
        if (s.mainVoice) backend->DestroyVoice(s.mainVoice);
    }
}

AudioServer::Source* AudioServer::Find(int source)
{
    auto found = sources.find(source);
    return found == sources.end() ? nullptr : &found->second;
}

const AudioServer::Source* AudioServer::Find(int source) const
{
    auto found = sources.find(source);
    return found == sources.end() ? nullptr : &found->second;
}

int AudioServer::CreateSource()
{
    int id = nextId++;
    sources[id] = Source{};
    return id;
}

void AudioServer::DestroySource(int source)
{
    Source* s = Find(source);
    if (!s) return;
    StopAll(*s);
    if (s->mainVoice) backend->DestroyVoice(s->mainVoice);
    sources.erase(source);
}

bool AudioServer::Exists(int source) const { return Find(source) != nullptr; }

// Clearing mainPlaying keeps the next Update from reporting a deliberate stop as a clip's end.
// One-shot voices are destroyed, but the main one stays for the next Play.
void AudioServer::StopAll(Source& s)
{
    if (s.mainVoice) backend->Stop(s.mainVoice);
    s.mainPlaying = false;
    for (const OneShot& o : s.oneShots) backend->DestroyVoice(o.voice);
    s.oneShots.clear();
}

// Mute leaves the stored volume alone, so unmuting restores it. A source at 0.5 with a one-shot
// scaled by 0.4 plays that one-shot at 0.2.
void AudioServer::ApplyGains(const Source& s)
{
    float gain = s.mute ? 0.0f : s.volume;
    if (s.mainVoice) backend->SetGain(s.mainVoice, gain);
    for (const OneShot& o : s.oneShots) backend->SetGain(o.voice, gain * o.volumeScale);
}

void AudioServer::ApplyPitch(const Source& s)
{
    if (s.mainVoice) backend->SetPitch(s.mainVoice, s.pitch);
    for (const OneShot& o : s.oneShots) backend->SetPitch(o.voice, s.pitch);
}

void AudioServer::ApplySpatial(const Source& s, int voice)
{
    backend->SetSpatial(voice, s.position, s.spatialBlend, s.minDistance, s.maxDistance);
}

void AudioServer::SetClip(int source, ClipRef clip)
{
    Source* s = Find(source);
    // Setting the same clip again does not interrupt it.
    if (!s || s->clip == clip) return;
    if (s->mainVoice) backend->Stop(s->mainVoice);
    s->mainPlaying = false;
    s->clip = std::move(clip);
}

ClipRef AudioServer::Clip(int source) const
{
    const Source* s = Find(source);
    return s ? s->clip : nullptr;
}

void AudioServer::Play(int source)
{
    Source* s = Find(source);
    if (!s || !s->enabled || !s->clip) return;
    if (!s->mainVoice) {
        s->mainVoice = backend->CreateVoice();
        // mainVoice stays 0 here, so a later Play tries again.
        if (!s->mainVoice) return;
        // Needed just for a new voice; SetPosition keeps an existing one current.
        ApplySpatial(*s, s->mainVoice);
    }
    ApplyGains(*s);
    backend->SetPitch(s->mainVoice, s->pitch);
    backend->Play(s->mainVoice, s->clip, s->loop);
    // Asks the backend rather than assuming true, so a clip that did not start is not later
    // reported as ended.
    s->mainPlaying = backend->IsPlaying(s->mainVoice);
}

void AudioServer::PlayOneShot(int source, ClipRef clip, float volumeScale)
{
    Source* s = Find(source);
    if (!s || !s->enabled || !clip) return;
    int voice = 0;
    // The list runs oldest first, so a ninth one-shot takes over the front voice and the count
    // stays at 8. Finished ones count too until Update removes them.
    if (s->oneShots.size() >= kMaxOneShots) {
        voice = s->oneShots.front().voice;
        s->oneShots.erase(s->oneShots.begin());
    } else {
        voice = backend->CreateVoice();
        if (!voice) return;
    }
    // Must be in the list before ApplyGains, which finds the voice and its scale there. A negative
    // scale becomes 0; one above 1 is kept.
    s->oneShots.push_back(OneShot{voice, std::max(volumeScale, 0.0f), clip});
    ApplySpatial(*s, voice);
    ApplyGains(*s);
    backend->SetPitch(voice, s->pitch);
    backend->Play(voice, clip, false);
}

void AudioServer::Stop(int source)
{
    if (Source* s = Find(source)) StopAll(*s);
}

bool AudioServer::IsPlaying(int source) const
{
    const Source* s = Find(source);
    return s && s->mainVoice && backend->IsPlaying(s->mainVoice);
}

// Find cannot return null here, as IsPlaying has already found the source and its voice.
float AudioServer::Time(int source) const { return IsPlaying(source) ? backend->Time(Find(source)->mainVoice) : 0.0f; }

int AudioServer::OneShotsPlaying(int source) const
{
    const Source* s = Find(source);
    if (!s) return 0;
    return int(std::count_if(s->oneShots.begin(), s->oneShots.end(),
                             [&](const OneShot& o) { return backend->IsPlaying(o.voice); }));
}

ClipRef AudioServer::LastOneShot(int source) const
{
    const Source* s = Find(source);
    if (!s) return nullptr;
    // Walks from the newest back, skipping one-shots that have ended but not yet been swept by
    // Update.
    for (auto it = s->oneShots.rbegin(); it != s->oneShots.rend(); ++it)
        if (backend->IsPlaying(it->voice)) return it->clip;
    return nullptr;
}

void AudioServer::SetVolume(int source, float volume)
{
    if (Source* s = Find(source)) {
        s->volume = std::clamp(volume, 0.0f, 1.0f);
        ApplyGains(*s);
    }
}

float AudioServer::Volume(int source) const
{
    const Source* s = Find(source);
    return s ? s->volume : 0.0f;
}

void AudioServer::SetPitch(int source, float pitch)
{
    if (Source* s = Find(source)) {
        // Tested before the clamp because NaN would pass through it; infinities also become 1
        // rather than a limit.
        s->pitch = std::isfinite(pitch) ? std::clamp(pitch, 0.25f, 4.0f) : 1.0f;
        ApplyPitch(*s);
    }
}

float AudioServer::Pitch(int source) const
{
    const Source* s = Find(source);
    return s ? s->pitch : 1.0f;
}

void AudioServer::SetMute(int source, bool mute)
{
    if (Source* s = Find(source)) {
        s->mute = mute;
        ApplyGains(*s);
    }
}

bool AudioServer::Mute(int source) const
{
    const Source* s = Find(source);
    return s && s->mute;
}

void AudioServer::SetLoop(int source, bool loop)
{
    if (Source* s = Find(source)) {
        s->loop = loop;
        // Play hands the loop flag over only when it starts, so a running clip has to be told
        // here.
        if (s->mainVoice) backend->SetLoop(s->mainVoice, loop);
    }
}

bool AudioServer::Loop(int source) const
{
    const Source* s = Find(source);
    return s && s->loop;
}

void AudioServer::SetEnabled(int source, bool enabled)
{
    Source* s = Find(source);
    if (!s || s->enabled == enabled) return;
    s->enabled = enabled;
    // Enabling again resumes nothing; the caller has to call Play.
    if (!enabled) StopAll(*s);
}

bool AudioServer::Enabled(int source) const
{
    const Source* s = Find(source);
    return s && s->enabled;
}

void AudioServer::SetPosition(int source, Vec3 position)
{
    Source* s = Find(source);
    if (!s) return;
    s->position = position;
    if (s->mainVoice) ApplySpatial(*s, s->mainVoice);
    for (const OneShot& o : s->oneShots) ApplySpatial(*s, o.voice);
}

void AudioServer::SetSpatialBlend(int source, float blend)
{
    if (Source* s = Find(source)) {
        s->spatialBlend = std::clamp(blend, 0.0f, 1.0f);
        // The position is unchanged; the call resends all spatial settings to the main voice and
        // the one-shots.
        SetPosition(source, s->position);
    }
}

void AudioServer::SetDistances(int source, float minDistance, float maxDistance)
{
    if (Source* s = Find(source)) {
        s->minDistance = minDistance;
        // Takes effect on voices already playing through the SetPosition call below.
        s->maxDistance = maxDistance;
        // Resends the new distances along with the stored position.
        SetPosition(source, s->position);
    }
}

void AudioServer::SetListener(Vec3 position, Vec3 forward, Vec3 up) { backend->SetListener(position, forward, up); }

void AudioServer::Update(float unscaledDt)
{
    // Advances first, so clips that finish during this step are noticed in the same call.
    backend->Update(unscaledDt);
    std::vector<int> ended;
    for (auto& [id, s] : sources) {
        std::erase_if(s.oneShots, [&](const OneShot& o) {
            if (backend->IsPlaying(o.voice)) return false;
            backend->DestroyVoice(o.voice);
            return true;
        });
        bool playing = s.mainVoice && backend->IsPlaying(s.mainVoice);
        // An end is a change from playing to not playing between two looks, so it is reported
        // once.
        if (s.mainPlaying && !playing) ended.push_back(id);
        s.mainPlaying = playing;
    }
    // Callbacks run after the sweep: they may play, stop or destroy sources.
    if (onClipEnded)
        for (int id : ended) onClipEnded(id);
}
