// The SDL2 backend: real windows, compatibility-profile OpenGL contexts with GLEW, the display,
// the cursor, keyboard, mouse, close requests and joysticks. The only code of the project that
// talks to the window system; its SDL include path and libraries stay private to it.
#pragma once

#include "ZvWinTypes.h"

namespace zvwin {

// Starts SDL (video and joysticks, joystick input also while the window is in the background)
// and makes it the backend (see SetBackend); the clock is the real one. False, logged, when
// SDL cannot start (no display): the backend in use stays as it was.
bool UseSdlBackend();

namespace sdl {
// The SDL id of a layer window (for tests that push SDL events at it); 0 for none.
unsigned WindowId(HWND window);
} // namespace sdl

} // namespace zvwin
