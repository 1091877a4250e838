// Sound and listener placement from a world matrix.
#include "audio/ZvSoundPlacement.h"

#include "audio/ZvSound.h"
#include "audio/ZvSoundManager.h"
#include "render/ZvCoreServices.h"

namespace Zivuvuri {

namespace {
Vector3 positionOf(const Matrix4& m) { return Vector3(m.m[12], m.m[13], m.m[14]); }
// (0, 0, -1) as a row vector times the upper 3x3 block.
Vector3 facingOf(const Matrix4& m) { return Vector3(-m.m[8], -m.m[9], -m.m[10]); }
} // namespace

void placeSound(Sound& sound, const Matrix4& world) {
    sound.setSoundPosition(positionOf(world));
    sound.setSoundDirection(facingOf(world));
}

void placeListener(const Matrix4& world) {
    SoundManager* manager = CoreServices::getInstance()->getSoundManager();
    manager->setListenerPosition(positionOf(world));
    manager->setListenerOrientation(facingOf(world));
}

} // namespace Zivuvuri
