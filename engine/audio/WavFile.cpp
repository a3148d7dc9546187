/*
 * Converts between WAV bytes and mono float clips. Load reads a file and hands its bytes to
 * Decode, which walks the chunks, has ReadFormat check the format and then averages the channels.
 * Save writes what Encode builds. Decode reports a failure through the optional error string, and
 * Load and Save log theirs.
 */
#include "engine/audio/WavFile.h"

#include "engine/core/DataFile.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace {

// Built byte by byte, so the result does not depend on the processor's byte order. The top byte is
// widened first to keep its shift unsigned.
std::uint32_t Read32(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t Read16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}
void Put16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}

bool Fail(std::string* error, std::string reason)
{
    // Returning false lets a caller record the reason and fail in a single return statement; error
    // may be null.
    if (error) *error = std::move(reason);
    return false;
}

struct Format {
    int channels = 0;
    int sampleRate = 0;
    int bits = 0;
};

bool ReadFormat(const std::uint8_t* p, std::uint32_t size, Format& f, std::string* error)
{
    if (size < 16) return Fail(error, "fmt chunk is " + std::to_string(size) + " bytes, needs 16");
    std::uint16_t tag = Read16(p);
    f.channels = Read16(p + 2);
    f.sampleRate = int(Read32(p + 4));
    f.bits = Read16(p + 14);
    if (tag == 0xFFFE && size >= 26) tag = Read16(p + 24);  // extensible: the sub-format's tag
    if (tag != 1) return Fail(error, "format tag " + std::to_string(tag) + " is not PCM (1)");
    if (f.bits != 16) return Fail(error, std::to_string(f.bits) + "-bit samples, only 16-bit PCM is read");
    if (f.channels < 1) return Fail(error, "zero channels");
    // A rate too large for int turns negative in the cast above and is caught here as well.
    if (f.sampleRate < 1 || f.sampleRate > 384000)
        return Fail(error, "sample rate " + std::to_string(f.sampleRate) + " is out of range");
    return true;
}

}  // namespace

ClipRef WavFile::Decode(const std::vector<std::uint8_t>& bytes, const std::string& name, std::string* error)
{
    auto fail = [&](std::string reason) -> ClipRef {
        Fail(error, std::move(reason));
        return nullptr;
    };
    if (bytes.size() < 12 || !std::equal(bytes.begin(), bytes.begin() + 4, "RIFF") ||
        !std::equal(bytes.begin() + 8, bytes.begin() + 12, "WAVE"))
        return fail("not a RIFF/WAVE file");

    Format format;
    bool haveFormat = false;
    const std::uint8_t* data = nullptr;
    std::size_t dataSize = 0;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::uint8_t* chunk = bytes.data() + at;
        std::uint32_t size = Read32(chunk + 4);
        std::size_t left = bytes.size() - at - 8;
        bool isData = std::equal(chunk, chunk + 4, "data");
        if (size > left) {
            // Recorders that stop early leave a data size larger than the file; keep what is there.
            if (!isData) return fail("chunk '" + std::string(chunk, chunk + 4) + "' runs past the end of the file");
            size = std::uint32_t(left);
        }
        if (std::equal(chunk, chunk + 4, "fmt ")) {
            if (!ReadFormat(chunk + 8, size, format, error)) return nullptr;
            haveFormat = true;
        } else if (isData) {
            // Samples are converted after the loop, so the data chunk may come before the fmt
            // chunk. If there are several data chunks, the last one counts.
            data = chunk + 8;
            dataSize = size;
        }
        // Chunks start on even offsets, so an odd size is followed by one padding byte that the
        // size does not include.
        at += 8 + size + (size & 1);
    }
    if (!haveFormat) return fail("no fmt chunk");
    if (!data) return fail("no data chunk");

    std::size_t frameBytes = std::size_t(format.channels) * 2;
    // A partial frame at the end is dropped: 10 bytes of stereo make 2 frames. An empty data chunk
    // gives a clip without samples, not an error.
    std::size_t frames = dataSize / frameBytes;
    std::vector<float> samples(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        float sum = 0;
        for (int c = 0; c < format.channels; ++c)
            sum += float(std::int16_t(Read16(data + i * frameBytes + std::size_t(c) * 2))) / 32768.0f;
        samples[i] = sum / float(format.channels);
    }
    return std::make_shared<AudioClip>(name, std::move(samples), format.sampleRate);
}

ClipRef WavFile::Load(const std::string& path)
{
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!DataFile::Read(path, bytes, error)) {
        Log::Error("WavFile: " + error);
        return nullptr;
    }
    // Without a slash, find_last_of returns npos, and adding 1 wraps it to 0, which keeps the
    // whole path. Only the last extension goes: sounds/step.01.wav becomes step.01.
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (auto dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
    ClipRef clip = Decode(bytes, name, &error);
    if (!clip) Log::Error("WavFile: " + path + ": " + error);
    return clip;
}

std::vector<std::uint8_t> WavFile::Encode(const AudioClip& clip)
{
    std::uint32_t dataSize = std::uint32_t(clip.samples.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataSize);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for the
    // data header make 36. A clip of 100 samples gives 236 here and 244 bytes in total.
    Put32(out, 36 + dataSize);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, 1);
    Put32(out, std::uint32_t(clip.sampleRate));
    Put32(out, std::uint32_t(clip.sampleRate * 2));
    Put16(out, 2);
    Put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put32(out, dataSize);
    for (float s : clip.samples) {
        float clamped = std::clamp(s, -1.0f, 1.0f);
        // Full scale is 32767 here but 32768 in Decode, so a sample of 1 reads back as about
        // 0.99997.
        Put16(out, std::uint16_t(std::int16_t(std::lround(clamped * 32767.0f))));
    }
    return out;
}

bool WavFile::Save(const AudioClip& clip, const std::string& path)
{
    std::vector<std::uint8_t> bytes = Encode(clip);
    std::ofstream out(path, std::ios::binary);
    // A stream that failed to open fails the write too, so one check covers both. An existing file
    // is emptied on opening.
    if (!out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()))) {
        Log::Error("WavFile: " + path + ": cannot write the file");
        return false;
    }
    return true;
}
