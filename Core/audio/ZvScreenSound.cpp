// The screen sound entities over Sound and the shared placement rule.
#include "audio/ZvScreenSound.h"

#include "audio/ZvSound.h"
#include "audio/ZvSoundPlacement.h"

namespace Zivuvuri {

ScreenSound::ScreenSound(const String& fileName, Number referenceDistance, Number maxDistance)
    : sound(new Sound(fileName)) {
    sound->setIsPositional(true);
    sound->setPositionalProperties(referenceDistance, maxDistance);
}

ScreenSound::~ScreenSound() { delete sound; }

void ScreenSound::Update() { placeSound(*sound, getConcatenatedMatrix()); }

void ScreenSoundListener::Update() { placeListener(getConcatenatedMatrix()); }

} // namespace Zivuvuri
