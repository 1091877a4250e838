// The scene sound entities over Sound and the shared placement rule.
#include "audio/ZvSceneSound.h"

#include "audio/ZvSound.h"
#include "audio/ZvSoundPlacement.h"

namespace Zivuvuri {

SceneSound::SceneSound(const String& fileName, Number referenceDistance, Number maxDistance)
    : sound(new Sound(fileName)) {
    sound->setIsPositional(true);
    sound->setPositionalProperties(referenceDistance, maxDistance);
}

SceneSound::~SceneSound() { delete sound; }

void SceneSound::Update() { placeSound(*sound, getConcatenatedMatrix()); }

void SceneSoundListener::Update() { placeListener(getConcatenatedMatrix()); }

} // namespace Zivuvuri
