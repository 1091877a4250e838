// What the two sound-file targets share: the sound manager the game makes at start-up (so a
// current OpenAL context on the null backend, which takes every buffer as a device would,
// copies and checks included), and one input loaded as the game loads a sound, by its name in
// the virtual file system, then destroyed with its source and buffer.
#pragma once

#include "FuzzSupport.h"
#include "audio/ZvSound.h"
#include "audio/ZvSoundManager.h"

#include <cstdlib>

namespace zvfuzz {

// Made once, before the first input; lives for the whole run as the game's does.
inline void startSound() {
    setenv("ALSOFT_DRIVERS", "null", 1);
    static Zivuvuri::SoundManager manager;
}

// `name` ends in the extension that chooses the loader.
inline void loadSound(const char* name, const std::uint8_t* data, std::size_t size) {
    writeInput(name, data, size);
    Zivuvuri::Sound sound(vfsPath(name));
}

} // namespace zvfuzz
