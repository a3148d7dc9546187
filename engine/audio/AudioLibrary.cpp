#include "engine/audio/AudioLibrary.h"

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
    std::map<std::string, std::weak_ptr<const AudioClip>> lent;  // made from recipes not kept
    std::map<std::string, ClipRef> added;
    std::vector<std::string> addedOrder;
    std::vector<AudioLibrary::Recipe> recipes;  // in registration order; few, so found by walking
};
constexpr auto& S = ServiceState<State>;

// The recipe of that name, or null; the caller holds the lock.
const AudioLibrary::Recipe* Find(const State& s, const std::string& name)
{
    for (const AudioLibrary::Recipe& r : s.recipes)
        if (r.name == name) return &r;
    return nullptr;
}
}  // namespace

void AudioLibrary::RegisterRecipe(Recipe recipe)
{
    if (recipe.name.empty() || !recipe.make) {
        Log::Error("AudioLibrary: a recipe needs a name and a way to make it ('" + recipe.name + "')");
        return;
    }
    State& s = S();
    std::lock_guard hold(s.lock);
    for (Recipe& r : s.recipes)
        if (r.name == recipe.name) {
            r = std::move(recipe);
            return;
        }
    s.recipes.push_back(std::move(recipe));
}

std::vector<AudioLibrary::Recipe> AudioLibrary::Recipes()
{
    State& s = S();
    std::lock_guard hold(s.lock);
    return s.recipes;
}

bool AudioLibrary::HasRecipe(const std::string& name)
{
    State& s = S();
    std::lock_guard hold(s.lock);
    return Find(s, name) != nullptr;
}

bool AudioLibrary::MadeWhenWanted(const std::string& name)
{
    State& s = S();
    std::lock_guard hold(s.lock);
    const Recipe* r = Find(s, name);
    return r && !r->kept && !s.added.count(name);
}

ClipRef AudioLibrary::Get(const std::string& name)
{
    State& s = S();
    std::uint64_t seed = 0;
    std::function<ClipRef(std::uint64_t)> make;
    bool kept = true;
    {
        std::lock_guard hold(s.lock);
        if (auto a = s.added.find(name); a != s.added.end()) return a->second;
        if (auto m = s.made.find(name); m != s.made.end()) return m->second;
        if (auto l = s.lent.find(name); l != s.lent.end())
            if (ClipRef held = l->second.lock()) return held;
        seed = s.seed;
        if (const Recipe* r = Find(s, name)) {
            make = r->make;
            kept = r->kept;
        }
    }
    // Made outside the lock: a worker making a long piece of music must not hold up the main thread
    // asking for another clip. Two threads making the same clip keep the first one stored.
    ClipRef clip = make ? make(seed) : nullptr;
    if (!clip) {
        Log::Error("AudioLibrary: no clip named '" + name + "'");
        return nullptr;
    }
    std::lock_guard hold(s.lock);
    if (s.seed != seed) return clip;  // the seed changed meanwhile: not this library's clip any more
    if (!kept) {
        std::weak_ptr<const AudioClip>& lent = s.lent[name];
        if (ClipRef first = lent.lock()) return first;
        lent = clip;
        return clip;
    }
    return s.made.emplace(name, std::move(clip)).first->second;
}

bool AudioLibrary::Has(const std::string& name)
{
    State& s = S();
    std::lock_guard hold(s.lock);
    return s.added.count(name) || Find(s, name);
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
    State& s = S();
    std::lock_guard hold(s.lock);
    for (const Recipe& r : s.recipes) names.push_back(r.name);
    for (const std::string& n : s.addedOrder)
        if (!Find(s, n)) names.push_back(n);
    return names;
}

void AudioLibrary::Preload()
{
    for (const Recipe& r : Recipes())
        if (r.kept) Get(r.name);
}

void AudioLibrary::SetSeed(std::uint64_t seed)
{
    State& s = S();
    std::lock_guard hold(s.lock);
    s.seed = seed;
    s.made.clear();
    s.lent.clear();
}

void AudioLibrary::Clear()
{
    State& s = S();
    std::lock_guard hold(s.lock);
    s.seed = 1;
    s.made.clear();
    s.lent.clear();
    s.added.clear();
    s.addedOrder.clear();
}
