#include "app/AppEvents.h"

#include "engine/audio/Audio.h"
#include "engine/audio/AudioBackend.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/UiSystem.h"

#include <SDL.h>

bool AppEvents::Handle(const SDL_Event& e)
{
    switch (e.type) {
    // The system sends "will" before and "did" after; either may come alone, so both hold or let go.
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND: EnterBackground(); return true;
    case SDL_APP_WILLENTERFOREGROUND:
    case SDL_APP_DIDENTERFOREGROUND: EnterForeground(); return true;
    case SDL_KEYDOWN:
        if (e.key.keysym.sym != SDLK_AC_BACK) return false;
        // Dead or hidden (a panel already up), the pause button takes the press and nothing happens.
        if (!e.key.repeat) {
            std::string why;
            if (!UiSystem::ClickButtonByName("btnPause", &why)) Log::Info("Back button: " + why);
        }
        return true;
    case SDL_KEYUP: return e.key.keysym.sym == SDLK_AC_BACK;
    default: return false;
    }
}

void AppEvents::EnterBackground()
{
    if (background) return;
    background = true;
    heldTimeScale = Time::timeScale;
    Time::timeScale = 0;
    if (Audio::Installed()) Audio::Server().Backend().SetPaused(true);
}

void AppEvents::EnterForeground()
{
    if (!background) return;
    background = false;
    Time::timeScale = heldTimeScale;
    if (Audio::Installed()) Audio::Server().Backend().SetPaused(false);
}

void AppEvents::Reset()
{
    if (background) EnterForeground();
}
