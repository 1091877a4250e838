// The one rule by which every sound entity and listener entity, 2D or 3D, follows its world
// transform: position from the translation row, facing (0, 0, -1) turned by the upper 3x3
// block. No OpenAL call here: the sound and the services hub's sound manager make them.
#pragma once

#include "foundation/ZvMatrix4.h"

namespace Zivuvuri {

class Sound;

// The sound's position (world[12], world[13], world[14]) and direction (-world[8],
// -world[9], -world[10]); its velocity is left as it is. Does nothing to a sound that is not
// positional (Sound's own rule).
void placeSound(Sound& sound, const Matrix4& world);
// The same position and facing for the listener of the services hub's sound manager (whose
// up vector is fixed).
void placeListener(const Matrix4& world);

} // namespace Zivuvuri
