/*
 * Decides where assets, fonts and saved data live, and reads files out of zip archives or, on
 * Android, the app's own package. One process-wide layout, replaced by Use, answers the store
 * folder, while file queries work from the path alone, which Split cuts into archive and member.
 * Off Android, packed paths go through a table of open libzip handles under one mutex, filled on
 * first use and emptied by CloseArchives.
 */
#include "engine/core/PlatformFiles.h"

#include "engine/core/Log.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <pwd.h>
#include <unistd.h>

#if defined(__ANDROID__)
#include <SDL.h>
#include <SDL_system.h>
#else
#include <zip.h>
#endif

namespace fs = std::filesystem;

namespace {
constexpr const char* kSeparator = "!/";

std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // The call can return 0 with found still null when the user has no entry. pw_dir points into
    // buffer, so the returned string copies it before buffer goes away.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return ".";
}

// Starts as a desktop layout with no asset folders, so the getters work before Use is called.
// Current returns a reference to this same object, which a later Use overwrites.
PlatformLayout& Layout()
{
    static PlatformLayout layout = PlatformFiles::Desktop({});
    return layout;
}

// "ARCHIVE!/MEMBER" split in two; false for a plain path.
bool Split(const std::string& path, std::string& archive, std::string& member)
{
    const size_t at = path.find(kSeparator);
    if (at == std::string::npos) return false;
    archive = path.substr(0, at);
    // Steps over the two characters of the separator: "game.zip!/a/b.txt" gives "game.zip" and
    // "a/b.txt". Further leading slashes are dropped, so "!//a" gives an empty archive and "a".
    member = path.substr(at + 2);
    while (!member.empty() && member.front() == '/') member.erase(0, 1);
    return true;
}

#if !defined(__ANDROID__)
// libzip's handles are not safe on two threads at once: every use holds the lock.
std::mutex& ArchiveMutex()
{
    static std::mutex m;
    return m;
}

std::map<std::string, zip_t*>& Archives()
{
    static std::map<std::string, zip_t*> open;
    return open;
}

// The open archive, or nullptr with the reason; the caller holds ArchiveMutex.
zip_t* Archive(const std::string& path, std::string& why)
{
    auto& open = Archives();
    // Only successful opens are stored, under the path as spelled, so a failed one is tried again
    // on the next call.
    if (auto it = open.find(path); it != open.end()) return it->second;
    int code = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!z) {
        // The text from zip_error_strerror belongs to e, so it is copied into why before
        // zip_error_fini frees it.
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        why = std::string("cannot open the archive (") + zip_error_strerror(&e) + ")";
        zip_error_fini(&e);
        return nullptr;
    }
    open[path] = z;
    return z;
}
#endif
}  // namespace

PlatformLayout PlatformFiles::Desktop(std::vector<std::string> assetFolders)
{
    PlatformLayout l;
    l.assetRoots = std::move(assetFolders);
    return l;  // the store's folder is looked up when asked for, as the environment says then
}

PlatformLayout PlatformFiles::Packed(const std::string& archive, const std::string& folder,
                                     const std::string& privateFolder)
{
    PlatformLayout l;
    // With archive and folder both empty this is just "!/", which the size test below keeps whole;
    // Join then gives "!/fonts/DejaVuSans.ttf" with no second slash.
    std::string root = archive + kSeparator + folder;
    while (root.size() > 2 && root.back() == '/') root.pop_back();
    l.assetRoots = {root};
    l.storeFolder = privateFolder;
    l.fontFiles = {Join(root, kMainFont), Join(root, kFallbackFont)};
    return l;
}

PlatformLayout PlatformFiles::ForThisDevice(std::vector<std::string> assetFolders)
{
#if defined(__ANDROID__)
    (void)assetFolders;
    const char* internal = SDL_AndroidGetInternalStoragePath();
    return Packed("", "", internal ? internal : ".");
#else
    return Desktop(std::move(assetFolders));
#endif
}

void PlatformFiles::Use(PlatformLayout layout) { Layout() = std::move(layout); }
const PlatformLayout& PlatformFiles::Current() { return Layout(); }

std::string PlatformFiles::StoreFolder()
{
    std::string folder = Layout().storeFolder;
    if (folder.empty()) {
        std::string base;
        // A relative XDG_DATA_HOME is ignored, as the XDG base directory rules ask.
        if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') base = xdg;
        else base = HomeFolder() + "/.local/share";
        folder = base + "/mushroom-forest";
    }
    // A folder that already exists is no error. On failure the path is still returned, so callers
    // must be ready for file operations there to fail.
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) Log::Warning("cannot create the store's folder " + folder + ": " + ec.message());
    return folder;
}

std::string PlatformFiles::Join(const std::string& root, const std::string& relative)
{
    if (root.empty()) return relative;
    if (root.back() == '/') return root + relative;
    return root + "/" + relative;
}

bool PlatformFiles::IsPacked(const std::string& path) { return path.find(kSeparator) != std::string::npos; }

bool PlatformFiles::IsFile(const std::string& path)
{
    std::string archive, member;
    if (!Split(path, archive, member)) {
        std::error_code ec;
        return fs::is_regular_file(path, ec);
    }
    if (member.empty()) return false;
#if defined(__ANDROID__)
    if (!archive.empty()) return false;
    SDL_RWops* rw = SDL_RWFromFile(member.c_str(), "rb");
    if (rw) SDL_RWclose(rw);
    return rw != nullptr;
#else
    if (archive.empty()) return false;  // no package of our own off a phone
    std::lock_guard lock(ArchiveMutex());
    std::string why;
    zip_t* z = Archive(archive, why);
    // The match is exact, case included, and a negative index means no such member. An archive
    // that cannot be opened counts as no file, and why is dropped.
    return z && zip_name_locate(z, member.c_str(), 0) >= 0;
#endif
}

std::vector<std::string> PlatformFiles::List(const std::string& folder, const std::string& extension)
{
    std::vector<std::string> out;
    std::string archive, member;
    if (!Split(folder, archive, member)) {
        std::error_code ec;
        // With ec, a folder that cannot be opened gives an empty list instead of an exception. The
        // extension includes its dot, as in ".json".
        for (auto& e : fs::directory_iterator(folder, ec))
            if (e.path().extension() == extension) out.push_back(e.path().stem().string());
        return out;
    }
#if !defined(__ANDROID__)
    if (archive.empty()) return out;
    // The slash stops "levels" from also matching "levels2/a.json". An empty member stays empty
    // and so selects the archive's top level.
    if (!member.empty() && member.back() != '/') member += '/';
    std::lock_guard lock(ArchiveMutex());
    std::string why;
    zip_t* z = Archive(archive, why);
    if (!z) return out;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const std::string name = zip_get_name(z, zip_uint64_t(i), 0);
        if (name.rfind(member, 0) != 0) continue;
        const std::string rest = name.substr(member.size());
        // For "levels/", the entry "levels/a.json" leaves "a.json" and yields "a";
        // "levels/sub/b.json" is skipped for its slash, and the folder's own entry leaves nothing,
        // which is too short.
        if (rest.find('/') != std::string::npos || rest.size() <= extension.size()) continue;
        if (rest.compare(rest.size() - extension.size(), extension.size(), extension) == 0)
            out.push_back(rest.substr(0, rest.size() - extension.size()));
    }
#endif
    return out;
}

// Bytes are gathered in a local string and moved to out last, so a failure leaves out untouched. A
// file of exactly maxBytes is accepted, and an empty one succeeds.
bool PlatformFiles::ReadPacked(const std::string& path, std::string& out, std::string& error, size_t maxBytes)
{
    auto fail = [&](const std::string& why) {
        error = path + ": " + why;
        return false;
    };
    std::string archive, member;
    if (!Split(path, archive, member) || member.empty()) return fail("not a file in a package");
#if defined(__ANDROID__)
    if (!archive.empty()) return fail("only the app's own package can be read here");
    SDL_RWops* rw = SDL_RWFromFile(member.c_str(), "rb");
    if (!rw) return fail(std::string("cannot open the file (") + SDL_GetError() + ")");
    const Sint64 size = SDL_RWsize(rw);
    // The sign is tested first, since the cast would turn -1 into a huge size. The limit is
    // checked before the buffer is allocated.
    if (size < 0 || uint64_t(size) > maxBytes) {
        SDL_RWclose(rw);
        return fail(size < 0 ? "its size cannot be read" : "more bytes than a data file may have");
    }
    std::string bytes(size_t(size), '\0');
    const size_t got = size ? SDL_RWread(rw, bytes.data(), 1, bytes.size()) : 0;
    SDL_RWclose(rw);
    if (got != bytes.size()) return fail("read failed part way");
#else
    if (archive.empty()) return fail("there is no app package to read off a phone");
    std::lock_guard lock(ArchiveMutex());
    std::string why;
    zip_t* z = Archive(archive, why);
    if (!z) return fail(why);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(z, member.c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        return fail("no such file in the archive");
    if (st.size > maxBytes)
        return fail(std::to_string(st.size) + " bytes, more than the " + std::to_string(maxBytes) +
                    " a data file may have");
    // Declared after the lock and so destroyed before it: the member is closed while the mutex is
    // still held, on the failing returns too.
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> f(zip_fopen(z, member.c_str(), 0), &zip_fclose);
    if (!f) return fail(std::string("cannot open the file (") + zip_strerror(z) + ")");
    std::string bytes(size_t(st.size), '\0');
    const zip_int64_t got = st.size ? zip_fread(f.get(), bytes.data(), st.size) : 0;
    if (got < 0 || zip_uint64_t(got) != st.size) return fail("read failed part way (a damaged archive)");
#endif
    out = std::move(bytes);
    return true;
}

void PlatformFiles::CloseArchives()
{
#if !defined(__ANDROID__)
    std::lock_guard lock(ArchiveMutex());
    // zip_discard frees a handle without writing anything back. The map must be emptied as well,
    // or Archive would hand out freed pointers.
    for (auto& [path, z] : Archives()) zip_discard(z);
    Archives().clear();
#endif
}
