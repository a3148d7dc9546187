/*
 * Loads a whole file into bytes or text, from the packed files or from disk, refusing anything
 * over maxBytes. Failures return false with the reason in error; the disk path starts that reason
 * with the file's path.
 */
#include "engine/core/DataFile.h"

#include "engine/core/PlatformFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace {

// Plain stdio: a failed read sets the stream's error flag instead of throwing, as the standard
// streams' buffers do on a read error.
template <class Buffer>
bool ReadInto(const std::string& path, Buffer& out, std::string& error, size_t maxBytes)
{
    auto fail = [&](const std::string& why) {
        error = path + ": " + why;
        return false;
    };
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f) return fail(std::string("cannot open the file (") + std::strerror(errno) + ")");
    struct stat st {};
    if (fstat(fileno(f.get()), &st) != 0) return fail(std::string("cannot be read (") + std::strerror(errno) + ")");
    // Opening a folder for reading can succeed on POSIX systems, so it is refused by name here.
    if (S_ISDIR(st.st_mode)) return fail("is a folder, not a file");
    // An early refusal for regular files only; the check inside the loop covers other kinds and a
    // file that grows while being read.
    if (S_ISREG(st.st_mode) && uint64_t(st.st_size) > maxBytes)
        return fail(std::to_string(st.st_size) + " bytes, more than the " + std::to_string(maxBytes) +
                    " a data file may have");
    // Filled apart from out, so a failed disk read leaves the caller's buffer as it was.
    Buffer bytes;
    char chunk[64 * 1024];
    for (;;) {
        const size_t n = std::fread(chunk, 1, sizeof chunk, f.get());
        // Exactly maxBytes is accepted. With a limit of 100000, chunks of 65536 and 34465 make
        // 100001 and fail before the second is stored.
        if (bytes.size() + n > maxBytes)
            return fail("more than the " + std::to_string(maxBytes) + " bytes a data file may have");
        bytes.insert(bytes.end(), chunk, chunk + n);
        // A short count means either the end or an error; ferror below tells them apart.
        if (n < sizeof chunk) break;
    }
    if (std::ferror(f.get())) return fail(std::string("read failed (") + std::strerror(errno) + ")");
    out = std::move(bytes);
    return true;
}

}  // namespace

bool DataFile::Read(const std::string& path, std::vector<uint8_t>& out, std::string& error, size_t maxBytes)
{
    if (PlatformFiles::IsPacked(path)) {
        std::string bytes;
        if (!PlatformFiles::ReadPacked(path, bytes, error, maxBytes)) return false;
        out.assign(bytes.begin(), bytes.end());
        return true;
    }
    return ReadInto(path, out, error, maxBytes);
}

bool DataFile::Read(const std::string& path, std::string& out, std::string& error, size_t maxBytes)
{
    if (PlatformFiles::IsPacked(path)) return PlatformFiles::ReadPacked(path, out, error, maxBytes);
    return ReadInto(path, out, error, maxBytes);
}
