#include "engine/audio/Audio.h"

#include "engine/audio/AudioLibrary.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudio.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ServiceState.h"

#include <algorithm>

namespace {
struct State {
    std::unique_ptr<AudioServer> server;
    ComponentList<AudioSource> sources;      // enabled, on active objects
    ComponentList<AudioListener> listeners;  // likewise; the last one listens
};
constexpr auto& S = ServiceState<State>;
}  // namespace

void Audio::Install(std::unique_ptr<AudioBackend> backend)
{
    if (Installed()) {
        if (backend)
            Log::Warning("Audio: already installed; keeping the " + std::string(S().server->Backend().Name()) +
                         " device and dropping the " + std::string(backend->Name()) + " one");
        return;
    }
    if (!backend) backend = std::make_unique<NullAudio>();
    S().server = std::make_unique<AudioServer>(std::move(backend));
    Engine::AddSystem(
        EnginePhase::LateUpdate, [] { Step(Time::unscaledDeltaTime); }, SystemOrder::Audio);
    Engine::AddSystem(EnginePhase::Shutdown, [] { S() = State{}; });
}

bool Audio::Installed() { return S().server != nullptr; }

AudioServer& Audio::Server()
{
    if (!Installed()) {
        Log::BeforeInstall("Audio", "a sound played", "it plays on a null device that belongs to no world");
        static AudioServer detached(std::make_unique<NullAudio>());
        return detached;
    }
    return *S().server;
}

void Audio::Step(float unscaledDt)
{
    if (!Installed()) return;
    State& s = S();
    AudioServer& server = *s.server;
    // Sync never runs game code, so the list cannot change under the walk.
    for (const Ref<AudioSource>& r : s.sources)
        if (AudioSource* src = r.Get()) {
            src->Sync();
            const Vec3 p = src->transform().Position();
            if (p != src->applied.position) {
                server.SetPosition(src->source, AudioSpace(p));
                src->applied.position = p;
            }
        }
    for (auto it = s.listeners.rbegin(); it != s.listeners.rend(); ++it)
        if (AudioListener* l = it->Get()) {
            const Transform& t = l->transform();
            server.SetListener(AudioSpace(t.Position()), AudioSpace(t.Forward()), AudioSpace(t.Up()));
            break;
        }
    server.Update(unscaledDt);
}

void Audio::Add(AudioSource* src) { S().sources.Add(src); }
void Audio::Remove(AudioSource* src) { S().sources.Remove(src); }
void Audio::Add(AudioListener* l) { S().listeners.Add(l); }
void Audio::Remove(AudioListener* l) { S().listeners.Remove(l); }

void RegisterAudioComponents()
{
    MF_REGISTER(AudioSource);
    MF_REGISTER(AudioListener);
    // Library clips are shared and never changed; fields hold them as plain clips for the game's sake.
    Assets::RegisterLoader<AudioClip>([](const std::string& name) -> std::shared_ptr<AudioClip> {
        if (!AudioLibrary::Has(name)) return nullptr;  // the document names the field and the clip
        return std::const_pointer_cast<AudioClip>(AudioLibrary::Get(name));
    });
    // A scene's parse makes the clips it names, on its worker, so no loading slice synthesises one;
    // a clip made only when wanted (music) is left to whoever plays it.
    Assets::RegisterWarmer<AudioClip>([](const std::string& name) {
        if (AudioLibrary::Has(name) && !AudioLibrary::MadeWhenWanted(name)) AudioLibrary::Get(name);
    });
}
