#pragma once
// Reads and writes 16-bit PCM WAV files; the one way clips come from and go to disk.

#include "engine/audio/AudioClip.h"

#include <cstdint>
#include <string>
#include <vector>

// Stereo and wider files are mixed down to mono on reading. A file that is not a 16-bit PCM WAV
// is refused with one error line naming the file and the reason, and reading returns nothing.
class WavFile {
public:
    static ClipRef Load(const std::string& path);  // null on error (logged)
    static ClipRef Decode(const std::vector<std::uint8_t>& bytes, const std::string& name,
                          std::string* error = nullptr);               // null on error (not logged)
    static std::vector<std::uint8_t> Encode(const AudioClip& clip);    // mono 16-bit, clipped to [-1, 1]
    static bool Save(const AudioClip& clip, const std::string& path);  // false (logged) when not written
};
