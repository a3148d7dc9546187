#pragma once
// The game's sounds, registered by name with the engine's clip library (AudioLibrary): every effect
// (footsteps, interface, mushrooms, creatures, weather, car) made in code from a seed, and every
// music track, a description the engine's MusicComposer writes out.

constexpr int kEffectRate = 44100;  // sample rate of the effects; music uses MusicComposer::kRate

void RegisterGameSounds();    // every effect, then every track; registering again changes nothing
void RegisterEffectSounds();  // the effects alone (EffectSounds.cpp)
void RegisterMusicTracks();   // the tracks alone (MusicTracks.cpp)
