#include "engine/audio/AudioLibrary.h"

#include "engine/audio/SoundRecipes.h"
#include "engine/audio/WavFile.h"
#include "engine/core/Log.h"
#include "engine/core/ServiceState.h"

#include <map>
#include <mutex>

namespace {
// Clips may be made ahead of their first use on a scene-parsing worker, so the state is locked.
struct State {
    std::mutex lock;
    std::uint64_t seed = 1;
    std::map<std::string, ClipRef> made;
    std::map<std::string, ClipRef> added;
    std::vector<std::string> addedOrder;
};
constexpr auto& S = ServiceState<State>;
}  // namespace

ClipRef AudioLibrary::Get(const std::string& name)
{
    State& s = S();
    std::uint64_t seed = 0;
    {
        std::lock_guard hold(s.lock);
        if (auto a = s.added.find(name); a != s.added.end()) return a->second;
        if (auto m = s.made.find(name); m != s.made.end()) return m->second;
        seed = s.seed;
    }
    // Made outside the lock: a worker making a long piece of music must not hold up the main thread
    // asking for another clip. Two threads making the same clip keep the first one stored.
    ClipRef clip = SoundRecipes::Make(name, seed);
    if (!clip) {
        Log::Error("AudioLibrary: no clip named '" + name + "'");
        return nullptr;
    }
    std::lock_guard hold(s.lock);
    if (s.seed != seed) return clip;  // the seed changed meanwhile: not this library's clip any more
    return s.made.emplace(name, std::move(clip)).first->second;
}

bool AudioLibrary::Has(const std::string& name)
{
    State& s = S();
    std::lock_guard hold(s.lock);
    return s.added.count(name) || SoundRecipes::Has(name);
}

void AudioLibrary::Add(ClipRef clip)
{
    if (!clip) return;
    State& s = S();
    std::lock_guard hold(s.lock);
    if (!s.added.count(clip->name)) s.addedOrder.push_back(clip->name);
    s.added[clip->name] = std::move(clip);
}

bool AudioLibrary::AddWav(const std::string& path)
{
    ClipRef clip = WavFile::Load(path);
    if (!clip) return false;
    Add(std::move(clip));
    return true;
}

std::vector<std::string> AudioLibrary::Names()
{
    std::vector<std::string> names;
    for (const SoundRecipes::Recipe& r : SoundRecipes::All()) names.push_back(r.name);
    State& s = S();
    std::lock_guard hold(s.lock);
    for (const std::string& n : s.addedOrder)
        if (!SoundRecipes::Has(n)) names.push_back(n);
    return names;
}

void AudioLibrary::Preload()
{
    for (const SoundRecipes::Recipe& r : SoundRecipes::All()) Get(r.name);
}

void AudioLibrary::SetSeed(std::uint64_t seed)
{
    State& s = S();
    std::lock_guard hold(s.lock);
    s.seed = seed;
    s.made.clear();
}

void AudioLibrary::Clear()
{
    State& s = S();
    std::lock_guard hold(s.lock);
    s.seed = 1;
    s.made.clear();
    s.added.clear();
    s.addedOrder.clear();
}
