/*
 * Plays clips through OpenAL, on the default output device or on a loopback device that mixes into
 * memory. A voice number is a slot in voices plus one, and SourceOf turns it into the OpenAL
 * source that the per-voice calls act on. Play gets the clip's buffer from BufferFor, which
 * converts and uploads it on first use. Position and blend are kept in the Voice so that
 * ApplySpatial can work them out again when the listener moves. OpenAL calls act on the current
 * context, so Use has to run before them.
 */
#include "engine/audio/OpenAlAudio.h"

#include "engine/core/Log.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {
// OpenLoopback fills both pointers before it builds an object with loopback set, and Render calls
// renderSamples only when that flag is true.
LPALCLOOPBACKOPENDEVICESOFT loopbackOpen = nullptr;
LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
}

std::unique_ptr<OpenAlAudio> OpenAlAudio::Open()
{
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) return nullptr;
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context) {
        alcCloseDevice(device);
        return nullptr;
    }
    return std::unique_ptr<OpenAlAudio>(new OpenAlAudio(device, context, false));
}

std::unique_ptr<OpenAlAudio> OpenAlAudio::OpenLoopback(int sampleRate)
{
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return nullptr;
    loopbackOpen =
        reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!loopbackOpen || !renderSamples) return nullptr;
    ALCdevice* device = loopbackOpen(nullptr);
    if (!device) return nullptr;
    // Stereo floats match the two floats per frame that Render allocates, so a change of layout or
    // sample type here needs one there too.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 sampleRate,
                                 ALC_HRTF_SOFT,
                                 ALC_FALSE,
                                 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    if (!context) {
        alcCloseDevice(device);
        return nullptr;
    }
    return std::unique_ptr<OpenAlAudio>(new OpenAlAudio(device, context, true));
}

OpenAlAudio::OpenAlAudio(ALCdevice* device_, ALCcontext* context_, bool loopback_)
    : device(device_), context(context_), loopback(loopback_)
{
    // The constructor's other calls need this context to be current already.
    Use();
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    SetListener(Vec3(0), Vec3(0, 0, -1), Vec3(0, 1, 0));
}

OpenAlAudio::~OpenAlAudio()
{
    Use();
    // Sources go before buffers, because OpenAL refuses to delete a buffer that is still attached
    // to a source. The context is then let go before it is destroyed, and the device closes last.
    for (Voice& v : voices)
        if (v.source) {
            alSourceStop(v.source);
            alDeleteSources(1, &v.source);
        }
    for (auto& [clip, b] : buffers) alDeleteBuffers(1, &b.buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
}

void OpenAlAudio::Use() const
{
    if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
}

std::vector<float> OpenAlAudio::Render(int frames)
{
    // 512 frames give 1024 floats. They stay zero when this is not a loopback device, and a
    // negative count gives an empty vector.
    std::vector<float> out(std::size_t(std::max(frames, 0)) * 2);
    if (loopback && frames > 0) {
        Use();
        renderSamples(device, out.data(), frames);
    }
    return out;
}

unsigned OpenAlAudio::BufferFor(const ClipRef& clip)
{
    // The key is an address. The entry holds the clip itself, so that address cannot pass to
    // another clip while the entry exists. Entries stay until the destructor, and samples changed
    // after the first play are not uploaded again.
    auto found = buffers.find(clip.get());
    if (found != buffers.end()) return found->second.buffer;
    std::vector<std::int16_t> pcm(clip->samples.size());
    for (std::size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = std::int16_t(std::lround(std::clamp(clip->samples[i], -1.0f, 1.0f) * 32767.0f));
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO16, pcm.data(), ALsizei(pcm.size() * sizeof(std::int16_t)), clip->sampleRate);
    buffers[clip.get()] = Buffer{clip, buffer};
    return buffer;
}

int OpenAlAudio::CreateVoice()
{
    Use();
    ALuint source = 0;
    // Clears an error left by an earlier call, so that the check below sees the result of
    // alGenSources alone.
    alGetError();
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR || source == 0) return 0;
    // The lowest free slot is reused: with voices 1 to 3 in use, destroying 2 makes the next call
    // return 2. Slots do not move, so the other numbers stay valid, and 0 is left to mean failure.
    std::size_t slot = 0;
    while (slot < voices.size() && voices[slot].source) ++slot;
    if (slot == voices.size()) voices.emplace_back();
    voices[slot] = Voice{.source = source};
    int voice = int(slot + 1);
    ApplySpatial(voice);
    return voice;
}

void OpenAlAudio::DestroyVoice(int voice)
{
    if (voice < 1 || voice > int(voices.size()) || !voices[std::size_t(voice - 1)].source) return;
    Use();
    Voice& v = voices[std::size_t(voice - 1)];
    alSourceStop(v.source);
    alDeleteSources(1, &v.source);
    v = Voice{};
}

unsigned OpenAlAudio::SourceOf(int voice) const
{
    if (voice < 1 || voice > int(voices.size())) return 0;
    Use();
    return voices[std::size_t(voice - 1)].source;
}

void OpenAlAudio::Play(int voice, const ClipRef& clip, bool loop)
{
    ALuint source = SourceOf(voice);
    if (!source) return;
    // OpenAL does not accept a new buffer on a playing source, so the stop comes first, also when
    // the clip is null or empty and the buffer is only detached.
    alSourceStop(source);
    if (!clip || clip->samples.empty()) {
        alSourcei(source, AL_BUFFER, 0);
        return;
    }
    alSourcei(source, AL_BUFFER, ALint(BufferFor(clip)));
    alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcePlay(source);
}

void OpenAlAudio::Stop(int voice)
{
    if (ALuint source = SourceOf(voice)) alSourceStop(source);
}

void OpenAlAudio::SetLoop(int voice, bool loop)
{
    if (ALuint source = SourceOf(voice)) alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void OpenAlAudio::SetGain(int voice, float gain)
{
    if (ALuint source = SourceOf(voice)) alSourcef(source, AL_GAIN, std::max(gain, 0.0f));
}

void OpenAlAudio::SetPitch(int voice, float pitch)
{
    if (ALuint source = SourceOf(voice)) alSourcef(source, AL_PITCH, std::max(pitch, 0.01f));
}

void OpenAlAudio::SetSpatial(int voice, Vec3 position, float spatialBlend, float minDistance, float maxDistance)
{
    if (!SourceOf(voice)) return;
    Voice& v = voices[std::size_t(voice - 1)];
    v.position = position;
    v.spatialBlend = std::clamp(spatialBlend, 0.0f, 1.0f);
    // The minimum is settled first because the maximum is held to at least that value: a minimum
    // of 5 with a maximum of 2 gives 5 and 5.
    v.minDistance = std::max(minDistance, 0.01f);
    v.maxDistance = std::max(maxDistance, v.minDistance);
    ApplySpatial(voice);
}

// A blend of 0 plays the clip head-relative at the listener (2D: centred, never attenuated); between
// 0 and 1 the sound is heard from a point pulled that far from the listener towards its position.
void OpenAlAudio::ApplySpatial(int voice)
{
    const Voice& v = voices[std::size_t(voice - 1)];
    Use();
    if (v.spatialBlend <= 0) {
        alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(v.source, AL_POSITION, 0, 0, 0);
        alSourcef(v.source, AL_ROLLOFF_FACTOR, 0);
        return;
    }
    // With the listener at x = 10, the voice at x = 30 and a blend of 0.5, the sound is heard from
    // x = 20. A minimum distance of 2 then gives a gain of 2/10 instead of 2/20.
    Vec3 heard = listenerPosition + (v.position - listenerPosition) * v.spatialBlend;
    alSourcei(v.source, AL_SOURCE_RELATIVE, AL_FALSE);
    alSource3f(v.source, AL_POSITION, heard.x, heard.y, heard.z);
    alSourcef(v.source, AL_ROLLOFF_FACTOR, 1);
    alSourcef(v.source, AL_REFERENCE_DISTANCE, v.minDistance);
    alSourcef(v.source, AL_MAX_DISTANCE, v.maxDistance);
}

bool OpenAlAudio::IsPlaying(int voice) const
{
    ALuint source = SourceOf(voice);
    if (!source) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

float OpenAlAudio::Time(int voice) const
{
    ALuint source = SourceOf(voice);
    if (!source) return 0;
    ALfloat seconds = 0;
    alGetSourcef(source, AL_SEC_OFFSET, &seconds);
    return seconds;
}

void OpenAlAudio::SetListener(Vec3 position, Vec3 forward, Vec3 up)
{
    Use();
    // Stored before the loop below, since ApplySpatial reads it.
    listenerPosition = position;
    const ALfloat orientation[] = {forward.x, forward.y, forward.z, up.x, up.y, up.z};
    alListener3f(AL_POSITION, position.x, position.y, position.z);
    alListenerfv(AL_ORIENTATION, orientation);
    // Partly blended voices are the ones whose heard point depends on the listener. At 0 a voice
    // is head-relative, and at 1 it sits at its own position.
    for (std::size_t i = 0; i < voices.size(); ++i)
        if (voices[i].source && voices[i].spatialBlend > 0 && voices[i].spatialBlend < 1) ApplySpatial(int(i + 1));
}

void OpenAlAudio::Update(float) {}

// The device's own pause where the library has it; otherwise the listener hears nothing meanwhile.
void OpenAlAudio::SetPaused(bool paused)
{
    Use();
    if (alcIsExtensionPresent(device, "ALC_SOFT_pause_device")) {
        auto pause = reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(device, "alcDevicePauseSOFT"));
        auto resume = reinterpret_cast<LPALCDEVICERESUMESOFT>(alcGetProcAddress(device, "alcDeviceResumeSOFT"));
        if (pause && resume) {
            (paused ? pause : resume)(device);
            return;
        }
    }
    // Without the extension the voices keep running while muted, so a short clip can end during
    // the pause.
    alListenerf(AL_GAIN, paused ? 0.0f : 1.0f);
}
