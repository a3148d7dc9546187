// The phone's own events, pushed into SDL's queue and taken by the game's event handling as they
// would be on a device.
#include "app/AppEvents.h"
#include "app/Platform.h"
#include "engine/audio/Audio.h"
#include "engine/audio/NullAudio.h"
#include "engine/core/Time.h"
#include "engine/ui/UiWorld.h"

#include <SDL.h>

namespace {
// Each test gets an open platform and a NullAudio installed as the sound backend. A test queues
// events with Push, has platform.PumpEvents deliver them, and reads the effects from AppEvents,
// Time::timeScale and audio.
class AppEventsTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        std::string error;
        ASSERT_TRUE(platform.Open(true, error)) << error;
        auto backend = std::make_unique<NullAudio>();
        // The pointer is taken before the move, because Install receives the ownership; audio only
        // observes the backend.
        audio = backend.get();
        Audio::Install(std::move(backend));
    }
    void TearDown() override
    {
        platform.Close();
        // The time scale is global, so a test that stops at a failed ASSERT while it is 0 would
        // otherwise freeze the tests after it.
        Time::timeScale = 1;
        UiTest::TearDown();
    }
    void Push(Uint32 type, SDL_Keycode key = SDLK_UNKNOWN)
    {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        // SDL returns 0 for an event that a filter dropped and a negative number for an error, so
        // only 1 means it was queued.
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    Platform platform;
    NullAudio* audio = nullptr;
};
}  // namespace

TEST_F(AppEventsTest, TheBackgroundHoldsTimeAndSoundAndTheForegroundGivesBackWhatWasThere)
{
    struct Case {
        const char* what;
        float timeScale;  // before the app leaves
        // Each list is queued whole before one pump. With two leave events at scale 1, a handler
        // that saved the scale again on the second would save 0, and the check after coming back
        // would see 0 instead of 1.
        std::vector<Uint32> leave, back;
    };
    const Case cases[] = {
        {"both events each way",
         1,
         {SDL_APP_WILLENTERBACKGROUND, SDL_APP_DIDENTERBACKGROUND},
         {SDL_APP_WILLENTERFOREGROUND, SDL_APP_DIDENTERFOREGROUND}},
        {"only the did events", 1, {SDL_APP_DIDENTERBACKGROUND}, {SDL_APP_DIDENTERFOREGROUND}},
        {"from the pause panel", 0.0001f, {SDL_APP_WILLENTERBACKGROUND}, {SDL_APP_WILLENTERFOREGROUND}},
    };
    for (const Case& c : cases) {
        Time::timeScale = c.timeScale;
        for (Uint32 t : c.leave) Push(t);
        ASSERT_TRUE(platform.PumpEvents());
        EXPECT_TRUE(AppEvents::InBackground()) << c.what;
        EXPECT_EQ(Time::timeScale, 0) << c.what;
        EXPECT_TRUE(audio->Paused()) << c.what;
        for (Uint32 t : c.back) Push(t);
        ASSERT_TRUE(platform.PumpEvents());
        EXPECT_FALSE(AppEvents::InBackground()) << c.what;
        EXPECT_EQ(Time::timeScale, c.timeScale) << c.what;
        EXPECT_FALSE(audio->Paused()) << c.what;
    }
}

TEST_F(AppEventsTest, ThePhonesBackButtonPressesThePauseButton)
{
    int pauses = 0, others = 0;
    MakeButton("btnPause", Vec2(0), Vec2(100, 100), &pauses);
    MakeButton("btnResume", Vec2(200, 0), Vec2(100, 100), &others);
    Push(SDL_KEYDOWN, SDLK_AC_BACK);
    Push(SDL_KEYUP, SDLK_AC_BACK);
    Push(SDL_KEYDOWN, SDLK_ESCAPE);  // not the back button
    ASSERT_TRUE(platform.PumpEvents());
    // The key's down and up together count as one press.
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(others, 0);
}
