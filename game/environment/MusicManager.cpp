#include "game/environment/MusicManager.h"

#include "engine/audio/AudioLibrary.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Background.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Random.h"
#include "engine/data/SceneManager.h"
#include "game/saved/GameSaver.h"

#include <functional>
#include <nlohmann/json.hpp>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Tracks are composed on the long-job worker, not the loading one: a tenth of a second of composing
// there would hold up the pieces the streamer asks for.
std::future<ClipRef> Compose(std::string name)
{
    return Background::RunLong([name] {
        ClipRef clip = AudioLibrary::Get(name);
#if defined(__GLIBC__)
        // Composing frees hundreds of note buffers that the allocator would otherwise keep for
        // this thread: handed back, the process holds what it plays and little more.
        malloc_trim(0);
#endif
        return clip;
    });
}

}  // namespace

bool FieldCodec<MusicStruct>::Load(MusicStruct& v, const Json& j, LoadContext* ctx, std::string& err)
{
    static const NestedFields<MusicStruct> fields = NestedFields<MusicStruct>()
                                                        .Field("audioClip", &MusicStruct::audioClip)
                                                        .Field("startVolume", &MusicStruct::startVolume);
    MusicStruct read = v;
    read.track.clear();
    Json rest = j;
    if (rest.is_object())
        if (auto clip = rest.find("audioClip"); clip != rest.end() && clip->is_string()) {
            std::string name = clip->get<std::string>();
            if (AudioLibrary::MadeWhenWanted(name)) {  // composed when about to play, not at load
                read.track = std::move(name);
                read.audioClip = nullptr;
                rest.erase(clip);
            }
        }
    if (!fields.Load(read, rest, ctx, err)) return false;
    if (read.startVolume < 0 || read.startVolume > 1) return codec::Fail(err, "startVolume: must lie in 0..1");
    v = std::move(read);
    return true;
}

void FieldCodec<MusicStruct>::Warm(const Json& j)
{
    // The error text is dropped: warming only prepares the clip, and Load is what reports bad
    // data.
    std::string why;
    codec::Members(j, why, [](const std::string& name, const Json& value) {
        if (name == "audioClip") FieldCodec<std::shared_ptr<AudioClip>>::Warm(value);
        return true;
    });
}

void MusicManager::Describe(TypeInfo<MusicManager>& t)
{
    t.InWorld<MusicManager>();

    t.Field("levelMusicClips", &MusicManager::levelMusicClips)
        .Field("rainMusicClips", &MusicManager::rainMusicClips)
        .Op("StartLevelMusic", &MusicManager::StartLevelMusic)
        .Op("StartRainMusic", &MusicManager::StartRainMusic)
        .Op("LevelMusicCheck", &MusicManager::LevelMusicCheck)
        .Op("RainMusicCheck", &MusicManager::RainMusicCheck);
}

void MusicManager::OnCreate()
{
    a = GetComponent<AudioSource>();
    cml = int(levelMusicClips.size()) - 1;
    cmm = int(rainMusicClips.size()) - 1;
}

// The check is passed by name, which must match an Op registered in Describe.
void MusicManager::StartLevelMusic() { StartMusic(levelMusicClips, cml, "LevelMusicCheck"); }
void MusicManager::StartRainMusic() { StartMusic(rainMusicClips, cmm, "RainMusicCheck"); }
void MusicManager::LevelMusicCheck() { MusicCheck(levelMusicClips, cml); }
void MusicManager::RainMusicCheck() { MusicCheck(rainMusicClips, cmm); }

// Only the place and the volume are chosen here: the first check, 0.1 s later, plays the entry
// after the drawn one, and every track keeps the drawn entry's volume.
void MusicManager::StartMusic(const std::vector<MusicStruct>& list, int last, const char* check)
{
    CancelInvoke();
    AudioSource* source = a.Get();
    if (source && source->isPlaying()) source->Stop();
    if (last < 0 || last >= int(list.size())) return;
    c = Random::Range(0, last + 1);
    if (source) source->volume = float(int(GameSaver::CMusic)) * 0.1f * list[std::size_t(c)].startVolume;
    InvokeRepeating(check, 0.1f, 2);
    ComposeAhead(list, c + 1 > last ? 0 : c + 1);
}

void MusicManager::MusicCheck(const std::vector<MusicStruct>& list, int last)
{
    AudioSource* source = a.Get();
    if (!source || source->isPlaying()) return;
    const int next = c + 1 > last ? 0 : c + 1;
    if (next < int(list.size()) && !TrackReady(list, next)) return;  // a later check plays it
    c = next;
    if (c >= int(list.size())) return;
    source->clip = ClipOf(list[std::size_t(c)]);
    source->Play();
    ComposeAhead(list, c + 1 > last ? 0 : c + 1);
}

// A composed track takes a tenth of a second or more to write, so the one after the playing track is
// composed on the composer's thread while this one plays, minutes ahead of its need (a new playlist's
// first track: during the 0.1 s before its first check). The playing track's clip is then the only
// other one held; the one before it went when the source let go of it.
void MusicManager::ComposeAhead(const std::vector<MusicStruct>& list, int index)
{
    upcomingTrack.clear();
    upcomingClip = {};
    if (index < 0 || index >= int(list.size()) || list[std::size_t(index)].track.empty()) return;
    std::string name = list[std::size_t(index)].track;
    upcomingTrack = name;
    upcomingClip = Compose(std::move(name));
}

// In real time a track still being written is not waited for: a later check plays it, so no frame
// waits on the composer (the world's first track starts at the second check, 2 s in). A run at a
// fixed frame time waits, as its loads do, so that it plays the same every time.
bool MusicManager::TrackReady(const std::vector<MusicStruct>& list, int index)
{
    const MusicStruct& entry = list[std::size_t(index)];
    if (entry.track.empty() || SceneManager::waitForParse) return true;
    if (upcomingTrack != entry.track || !upcomingClip.valid()) {
        ComposeAhead(list, index);
        return false;
    }
    return upcomingClip.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// The entry's clip: a composed track is taken from the worker, waited for if it is still being
// written (so the playlist moves on at the same moment whatever the machine's speed), or composed
// here if it was not asked for ahead.
std::shared_ptr<AudioClip> MusicManager::ClipOf(const MusicStruct& entry)
{
    if (entry.track.empty()) return entry.audioClip;
    ClipRef clip;
    if (upcomingTrack == entry.track && upcomingClip.valid()) clip = upcomingClip.get();
    upcomingTrack.clear();
    upcomingClip = {};
    if (!clip) clip = AudioLibrary::Get(entry.track);
    return std::const_pointer_cast<AudioClip>(clip);
}
