#pragma once
// What the phone itself says to the game: going to the background and coming back, and its back
// button. In the background the game holds still, its time scale at 0 and its sound paused; back in
// front, both are as they were. The back button opens the pause panel, as the pause button does.

union SDL_Event;

class AppEvents {
public:
    static bool Handle(const SDL_Event& e);  // true when the event was one of these
    static bool InBackground() { return background; }
    static void Reset();  // back to the foreground state, nothing held

private:
    static void EnterBackground();
    static void EnterForeground();
    static inline bool background = false;
    static inline float heldTimeScale = 1;
};
