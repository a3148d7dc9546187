#pragma once
// Plays the level or the rain playlist in order from a random place, each track once through, at the
// volume of the music setting. The source must not loop: the playlist moves on when a track ends.

#include "engine/audio/AudioClip.h"
#include "engine/core/Behaviour.h"
#include "game/environment/MusicStruct.h"

#include <future>
#include <string>
#include <vector>

class AudioSource;

class MusicManager : public Behaviour {
public:
    std::vector<MusicStruct> levelMusicClips;
    std::vector<MusicStruct> rainMusicClips;
    Ref<AudioSource> a;  // this object's source; the HUD mutes it while the game-over panel shows
    int c = 0;           // the current track of the playing list
    int cml = -1;        // last index of levelMusicClips, fixed at creation
    int cmm = -1;        // last index of rainMusicClips, fixed at creation

    static void Describe(TypeInfo<MusicManager>& t);

    void StartLevelMusic();  // replaces whatever played with the level playlist
    void StartRainMusic();   // the same with the rain playlist
    void LevelMusicCheck();  // the next level track once the last one ended; repeating
    void RainMusicCheck();

protected:
    void OnCreate() override;

private:
    void StartMusic(const std::vector<MusicStruct>& list, int last, const char* check);
    void MusicCheck(const std::vector<MusicStruct>& list, int last);
    void ComposeAhead(const std::vector<MusicStruct>& list, int index);  // the entry that plays next
    std::shared_ptr<AudioClip> ClipOf(const MusicStruct& entry);
    bool TrackReady(const std::vector<MusicStruct>& list, int index);  // composed, or waited for at a fixed frame time

    std::string upcomingTrack;  // being composed for the next entry, or none
    std::future<ClipRef> upcomingClip;
};
