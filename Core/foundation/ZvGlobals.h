// The engine's scalar and the few definitions every engine file shares.
// Nothing here allocates, logs or touches a library.
#pragma once

namespace Zivuvuri {

// Every coordinate, angle (degrees), colour channel, time in seconds and tween value.
typedef double Number;

} // namespace Zivuvuri
