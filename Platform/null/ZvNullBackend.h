// The null backend: windows are message targets only, no OpenGL, a fake display, no native
// input (tests deliver it, see ZvWinTest.h) and fake joysticks. Choosing it also switches the
// clock to the fake one, so headless tests run on a time of their own.
#pragma once

namespace zvwin {

// Replaces the current backend (see SetBackend) and starts the fake clock at 10,000,000 ms.
void UseNullBackend();

namespace null {
// The fake display: the desktop's mode and the current one. 1280 by 1024, 32 bits, 60 Hz
// until set.
void SetDisplayMode(int width, int height, int refreshRate);
// Whether the cursor is shown (ShowCursor's last word).
bool CursorShown();
} // namespace null

} // namespace zvwin
