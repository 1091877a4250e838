// ScreenSound and ScreenSoundListener: the 2D entities that tie sound to a screen's entity
// tree, in screen units. A ScreenSound owns one positional Sound that follows the entity's
// world transform at every Update; a ScreenSoundListener carries the OpenAL listener of the
// services hub's sound manager along and owns nothing.
#pragma once

#include "foundation/ZvString.h"
#include "screens/ZvScreenEntity.h"

namespace Zivuvuri {

class Sound;

class ScreenSound : public ScreenEntity {
public:
    // The entity, then its sound from the file (loaded by extension, see Sound), made
    // positional with the two distances of the linear clamped model. It does not play until
    // a caller plays it through getSound(). A file that does not load leaves a sound that
    // plays nothing.
    ScreenSound(const String& fileName, Number referenceDistance, Number maxDistance);
    // Deletes the sound, then the entity.
    ~ScreenSound() override;

    // Places the sound at the world transform's translation, facing its -z axis. The
    // transform is used as it stands (a dirty matrix is not rebuilt); the base Update is
    // not called and the velocity is never set.
    void Update() override;

    // The owned sound; the caller must not delete it.
    Sound* getSound() const { return sound; }

private:
    Sound* sound; // owned
};

class ScreenSoundListener : public ScreenEntity {
public:
    ScreenSoundListener() = default;
    ~ScreenSoundListener() override = default;

    // Moves the listener of the services hub's sound manager to the world transform's
    // translation, facing its -z axis (up stays +y). Of several listeners, the one updated
    // last in a frame is where OpenAL listens from.
    void Update() override;
};

} // namespace Zivuvuri
