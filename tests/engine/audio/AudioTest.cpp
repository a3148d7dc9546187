// Sources and the listener on the object model, on a null device that remembers where things are.
#include "AssetDir.h"
#include "EngineFixture.h"

#include "engine/audio/Audio.h"
#include "engine/audio/AudioLibrary.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudio.h"
#include "engine/audio/OpenAlAudio.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Log.h"
#include "engine/data/SceneManager.h"

#include <map>

namespace {

// Keeps time like the null device and records the places it is given.
class RecordingAudio : public NullAudio {
public:
    // Keeps the last position given for each voice, then passes the call on so the base class
    // still does its own work. The tests compare these positions with AudioSpace(...) values, not
    // with raw transform positions.
    void SetSpatial(int voice, Vec3 position, float blend, float minDistance, float maxDistance) override
    {
        placed[voice] = position;
        NullAudio::SetSpatial(voice, position, blend, minDistance, maxDistance);
    }
    void SetListener(Vec3 position, Vec3 forward, Vec3 up) override
    {
        listener = position;
        listenerForward = forward;
        NullAudio::SetListener(position, forward, up);
    }
    std::map<int, Vec3> placed;
    // NaN compares unequal to every value, itself included, so a test that reads the listener
    // before any SetListener call fails instead of matching a plausible zero.
    Vec3 listener{NAN}, listenerForward{NAN};
};

// The first-person controller's footstep list, as a scene gives it.
class StepSounds : public Behaviour {
public:
    std::vector<std::shared_ptr<AudioClip>> m_FootstepSounds;
    // The string is the key that the "StepSounds" fields in the Forest scene's JSON use, so the
    // two must change together.
    static void Describe(TypeInfo<StepSounds>& t) { t.Field("m_FootstepSounds", &StepSounds::m_FootstepSounds); }
};

class AudioTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        RegisterAudioComponents();
        MF_REGISTER(StepSounds);
        auto backend = std::make_unique<RecordingAudio>();
        // Audio takes ownership of the backend in the next step. This raw pointer is taken before
        // the move and is good only while that backend stays installed.
        device = backend.get();
        Audio::Install(std::move(backend));
        SceneManager::Install();
        // Lengths follow from samples over rate: 22050 / 44100 is 0.5 s here and 441000 / 44100 is
        // 10 s for the long clip. The frame counts in the tests rest on these two lengths.
        AudioLibrary::Add(std::make_shared<AudioClip>("test_half", std::vector<float>(22050, 0.5f), 44100));
        AudioLibrary::Add(std::make_shared<AudioClip>("test_long", std::vector<float>(441000, 0.5f), 44100));
        // The library hands out pointers to const clips while a source's field takes a non-const
        // one. The cast keeps the same object, so tests can check identity by comparing pointers.
        half = std::const_pointer_cast<AudioClip>(AudioLibrary::Get("test_half"));
        longClip = std::const_pointer_cast<AudioClip>(AudioLibrary::Get("test_long"));
    }
    AudioSource* MakeSource(const std::shared_ptr<AudioClip>& clip, bool playOnAwake = false)
    {
        GameObject* go = GameObject::Create("Emitter");
        // The object is inactive while the component is added and filled in, so enabling it comes
        // last and finds the clip and playOnAwake already set. Added to an active object, the
        // source would be enabled with its defaults.
        go->SetActive(false);
        auto* s = go->AddComponent<AudioSource>();
        s->clip = clip;
        s->playOnAwake = playOnAwake;
        go->SetActive(true);
        return s;
    }
    RecordingAudio* device = nullptr;
    std::shared_ptr<AudioClip> half, longClip;
};

}  // namespace

TEST_F(AudioTest, ClipPlaysForItsLengthOfUnscaledTimeWhileTheGameIsPaused)
{
    // At this scale 24 frames of 0.02 s add up to only 0.000048 s of game time, so the 0.48 s read
    // below can come only from the unscaled clock.
    Time::timeScale = 0.0001f;
    AudioSource* s = MakeSource(half);
    s->Play();
    Frames(24);  // 0.48 s
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.48f, 1e-3f);
    Frames(2);  // 0.52 s
    EXPECT_FALSE(s->isPlaying());
    // Once the clip has run out, the position reads exactly zero instead of staying at the clip's
    // end.
    EXPECT_EQ(s->time(), 0.f);
}

TEST_F(AudioTest, PlayOnAwakeAndOneShotsThatOverlap)
{
    AudioSource* s = MakeSource(longClip, true);
    EXPECT_TRUE(s->isPlaying()) << "played when it was enabled";
    s->PlayOneShot(half);
    Frames(10);
    s->PlayOneShot(half, 0.5f);
    EXPECT_EQ(Audio::Server().OneShotsPlaying(s->SourceId()), 2);
    EXPECT_EQ(s->clip, longClip) << "a one-shot leaves the clip alone";
    // By now the first shot is 30 frames old, 0.6 s against its 0.5 s length, and the second is 20
    // frames old, 0.4 s.
    Frames(20);  // the first shot is over, the second still sounds
    EXPECT_EQ(Audio::Server().OneShotsPlaying(s->SourceId()), 1);
    EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioTest, SourceThatIsSwitchedOffStopsAndIgnoresPlayUntilBackOn)
{
    // Each case pairs a label for failure messages with one way of switching the source off and
    // on. The lambdas capture nothing, which lets them convert to plain function pointers.
    struct Case {
        const char* how;
        void (*set)(AudioSource&, bool);
    };
    const Case cases[] = {
        {"object deactivated", [](AudioSource& s, bool on) { s.gameObject().SetActive(on); }},
        {"parent deactivated", [](AudioSource& s, bool on) { s.transform().Parent()->gameObject().SetActive(on); }},
        {"component disabled", [](AudioSource& s, bool on) { s.SetEnabled(on); }},
    };
    for (const Case& c : cases) {
        AudioSource* s = MakeSource(longClip);
        // The "parent deactivated" case reaches through Parent(), so every source gets a parent
        // before the switch is used.
        s->transform().SetParent(&GameObject::Create("Parent")->transform());
        s->loop = true;
        s->Play();
        // The shot is 0.1 s into its 0.5 s when the source goes off, so a count of zero afterwards
        // comes from the switch and not from the shot ending.
        s->PlayOneShot(half);
        Frames(5);
        c.set(*s, false);
        EXPECT_FALSE(s->isPlaying()) << c.how;
        EXPECT_EQ(Audio::Server().OneShotsPlaying(s->SourceId()), 0) << c.how;
        s->Play();
        s->PlayOneShot(half);
        Frames(5);
        EXPECT_FALSE(s->isPlaying()) << c.how << ": played while off";
        // MakeSource left playOnAwake false, so nothing should start here. Silence after this also
        // shows that the Play() made while off was not kept for later.
        c.set(*s, true);
        Frames(1);
        EXPECT_FALSE(s->isPlaying()) << c.how << ": switching on again does not resume";
        s->Play();
        EXPECT_TRUE(s->isPlaying()) << c.how;
    }
}

TEST_F(AudioTest, FieldsSetByHandReachTheSource)
{
    AudioSource* s = MakeSource(longClip);
    s->Play();
    s->volume = 0.3f;
    s->pitch = 1.6f;
    s->mute = true;
    // The server is asked for the new values only after a frame has run. That frame also moves the
    // clip on by 1.6 * 0.02 = 0.032 s.
    Frames(1);
    AudioServer& server = Audio::Server();
    EXPECT_FLOAT_EQ(server.Volume(s->SourceId()), 0.3f);
    EXPECT_FLOAT_EQ(server.Pitch(s->SourceId()), 1.6f);
    EXPECT_NEAR(s->time(), 1.6f * 0.02f, 1e-5f) << "the frame played at the new rate";
    EXPECT_TRUE(server.Mute(s->SourceId()));
    EXPECT_TRUE(s->isPlaying()) << "a muted clip plays on silently";
    // No frame runs between this assignment and the check, so the stop has to show at once.
    s->clip = half;
    EXPECT_FALSE(s->isPlaying()) << "a different clip stops the one playing";
    s->Play();
    EXPECT_EQ(server.Clip(s->SourceId()), half);
}

TEST_F(AudioTest, SourcesAreHeardFromTheirObjectAndTheListenerFromItsCamera)
{
    AudioSource* s = MakeSource(longClip);
    s->spatialBlend = 1;
    s->transform().SetPosition({5, 1, 2});
    s->Play();
    GameObject* cam = GameObject::Create("Main Camera");
    cam->AddComponent<AudioListener>();
    // A yaw of 90 degrees turns the camera to face +X, which is the forward vector expected below.
    cam->transform().SetPositionAndRotation({0, 2, 0}, QuatEuler(0, 90, 0));
    Frames(1);
    // Checked first because operator[] on the map would add a default entry for a voice that was
    // never placed.
    ASSERT_EQ(device->placed.count(1), 1u);
    EXPECT_EQ(device->placed[1], AudioSpace(Vec3(5, 1, 2)));
    EXPECT_EQ(device->listener, AudioSpace(Vec3(0, 2, 0)));
    EXPECT_NEAR(glm::distance(device->listenerForward, Vec3(1, 0, 0)), 0, 1e-5f);
    // Both objects move while the clip plays, which shows that positions are followed from frame
    // to frame and not just taken at Play().
    s->transform().SetPosition({-3, 0, 0});
    cam->transform().SetPosition({7, 0, 7});
    Frames(1);
    EXPECT_EQ(device->placed[1], AudioSpace(Vec3(-3, 0, 0)));
    EXPECT_EQ(device->listener, AudioSpace(Vec3(7, 0, 7)));
}

TEST_F(AudioTest, SceneNamesClipsFromTheLibrary)
{
    // Two steps made by recipes the test registers, 0.3 s each.
    for (std::string name : {"test_step_1", "test_step_2"})
        AudioLibrary::RegisterRecipe({name, "a test step", false, [name](std::uint64_t) {
                                          return std::make_shared<AudioClip>(name, std::vector<float>(13230, 0.25f),
                                                                             44100);
                                      }});
    AssetDir assets;
    // playOnAwake is left out of the fields on purpose for the check of its default below.
    // "test_half" was added in SetUp, so the loaded source must hold that very clip.
    assets.Write("scenes/Forest.json", R"({"objects": [{"name": "Player", "components": [
        {"type": "AudioSource", "fields": {"clip": "test_half", "volume": 0.05, "spatialBlend": 1}},
        {"type": "StepSounds", "fields": {"m_FootstepSounds": ["test_step_1", "test_step_2"]}}]}]})");
    ASSERT_TRUE(SceneManager::LoadScene("Forest"));
    GameObject* player = GameObject::Find("Player");
    ASSERT_NE(player, nullptr);
    auto* s = player->GetComponent<AudioSource>();
    EXPECT_EQ(s->clip, half);
    EXPECT_FLOAT_EQ(s->volume, 0.05f);
    EXPECT_TRUE(s->isPlaying()) << "plays on awake by default";
    auto& steps = player->GetComponent<StepSounds>()->m_FootstepSounds;
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[1]->name, "test_step_2");
    EXPECT_NEAR(steps[1]->Length(), 0.3f, 0.01f);

    // One value names a clip the library lacks, the other is a number where a name belongs. Either
    // must refuse the scene with a single line that gives the path of the field.
    for (const char* fields : {R"({"clip": "test_step_9"})", R"({"clip": 3})"}) {
        assets.Write("scenes/Bad.json",
                     std::string(R"({"objects": [{"name": "X", "components": [{"type": "AudioSource", "fields": )") +
                         fields + "}]}]}");
        LogCapture log;
        EXPECT_FALSE(SceneManager::LoadScene("Bad", LoadSceneMode::Additive)) << fields;
        ASSERT_EQ(log.Lines().size(), 1u) << fields;
        EXPECT_NE(log.Lines()[0].second.find("fields.clip"), std::string::npos) << log.Lines()[0].second;
    }
}

// What the player hears: a sound at the camera's right comes from the right speaker.
TEST(AudioPanning, ASourceToTheListenersRightIsLouderOnTheRight)
{
    constexpr int kRate = 44100;
    auto loopback = OpenAlAudio::OpenLoopback(kRate);
    if (!loopback) GTEST_SKIP() << "no loopback device in this OpenAL";
    Log::SetStderr(false);
    // This test does not use the fixture, so it starts the engine and shuts it down itself, and
    // turns stderr logging back on at the end.
    Engine::Init();
    RegisterAudioComponents();
    OpenAlAudio* al = loopback.get();
    Audio::Install(std::move(loopback));
    std::vector<float> tone(kRate);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * std::sin(float(i) * 2 * 3.14159265f * 440 / kRate);
    GameObject* cam = GameObject::Create("Main Camera");
    cam->AddComponent<AudioListener>();
    cam->transform().SetRotation(QuatEuler(0, 30, 0));
    GameObject* emitter = GameObject::Create("Emitter");
    // Three units along the camera's own right, after its 30 degree turn, so the result depends on
    // the listener's rotation as well as its position.
    emitter->transform().SetPosition(cam->transform().Right() * 3.f);
    auto* s = emitter->AddComponent<AudioSource>();
    s->clip = std::make_shared<AudioClip>("tone", tone, kRate);
    s->spatialBlend = 1;
    s->Play();
    // Runs a frame before rendering so that the source's and listener's places reach the device.
    Engine::Frame(0.02);
    std::vector<float> mix = al->Render(kRate / 4);
    double left = 0, right = 0;
    // The mix is interleaved, left then right. Squares are summed so that the sign of a sample
    // does not matter, and the right must carry over twice the left's energy, about 3 dB.
    for (size_t i = 0; i + 1 < mix.size(); i += 2) {
        left += double(mix[i]) * mix[i];
        right += double(mix[i + 1]) * mix[i + 1];
    }
    EXPECT_GT(right, 2 * left);
    Engine::Shutdown();
    Log::SetStderr(true);
}
