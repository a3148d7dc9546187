package net.mushroomforest.game;

import org.libsdl.app.SDLActivity;

/**
 * The game's activity: SDL's own, loading SDL and the game's library (libmain.so, whose SDL_main is
 * the desktop's main). The accelerometer, the back button and the app's going to the background
 * reach the game as SDL events.
 */
public class MushroomForestActivity extends SDLActivity {
    @Override
    protected String[] getLibraries() {
        return new String[] {"SDL2", "main"};
    }
}
