/*
 * Chooses the sound device, falling back to the null one when devices are disallowed or OpenAL
 * does not open, so the result is never null.
 */
#include "engine/audio/AudioBackend.h"

#include "engine/audio/NullAudio.h"
#include "engine/audio/OpenAlAudio.h"
#include "engine/core/Log.h"

std::unique_ptr<AudioBackend> AudioBackend::Open(bool allowDevice)
{
    if (!allowDevice) return std::make_unique<NullAudio>();
    if (auto openal = OpenAlAudio::Open()) {
        Log::Info("Audio: OpenAL device opened");
        return openal;
    }
    Log::Warning("Audio: no sound device opened; playing silently");
    return std::make_unique<NullAudio>();
}
