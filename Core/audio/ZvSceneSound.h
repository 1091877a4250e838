// SceneSound and SceneSoundListener: the 3D entities that tie sound to a scene's entity tree,
// in world units. A SceneSound owns one positional Sound that follows the entity's world
// transform at every Update; a SceneSoundListener carries the OpenAL listener of the services
// hub's sound manager along and owns nothing.
#pragma once

#include "foundation/ZvString.h"
#include "scenes/ZvSceneEntity.h"

namespace Zivuvuri {

class Sound;

class SceneSound : public SceneEntity {
public:
    // The entity, then its sound from the file (loaded by extension, see Sound), made
    // positional with the two distances of the linear clamped model. It does not play until
    // a caller plays it through getSound(). A file that does not load leaves a sound that
    // plays nothing.
    SceneSound(const String& fileName, Number referenceDistance, Number maxDistance);
    // Deletes the sound, then the entity.
    ~SceneSound() override;

    // Places the sound at the world transform's translation, facing its -z axis. The
    // transform is used as it stands (a dirty matrix is not rebuilt); the base Update is
    // not called and the velocity is never set.
    void Update() override;

    // The owned sound; the caller must not delete it.
    Sound* getSound() { return sound; }

private:
    Sound* sound; // owned
};

class SceneSoundListener : public SceneEntity {
public:
    SceneSoundListener() = default;
    ~SceneSoundListener() override = default;

    // Moves the listener of the services hub's sound manager to the world transform's
    // translation, facing its -z axis (up stays +y). Of several listeners, the one updated
    // last in a frame is where OpenAL listens from.
    void Update() override;
};

} // namespace Zivuvuri
