#include "game/environment/MusicManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Random.h"
#include "game/saved/GameSaver.h"

bool FieldCodec<MusicStruct>::Load(MusicStruct& v, const Json& j, LoadContext* ctx, std::string& err)
{
    static const NestedFields<MusicStruct> fields = NestedFields<MusicStruct>()
                                                        .Field("audioClip", &MusicStruct::audioClip)
                                                        .Field("startVolume", &MusicStruct::startVolume);
    MusicStruct read = v;
    if (!fields.Load(read, j, ctx, err)) return false;
    if (read.startVolume < 0 || read.startVolume > 1) return codec::Fail(err, "startVolume: must lie in 0..1");
    v = std::move(read);
    return true;
}

void FieldCodec<MusicStruct>::Warm(const Json& j)
{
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
}

void MusicManager::MusicCheck(const std::vector<MusicStruct>& list, int last)
{
    AudioSource* source = a.Get();
    if (!source || source->isPlaying()) return;
    c = c + 1 > last ? 0 : c + 1;
    if (c >= int(list.size())) return;
    source->clip = list[std::size_t(c)].audioClip;
    source->Play();
}
