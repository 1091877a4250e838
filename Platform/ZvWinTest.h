// The test interface of the platform layer, in one include, for headless tests (and for GL
// tests that want to drive time or input): input delivered as a window system would
// (ZvWinInput.h: keys with virtual key, extended flag, character and repeat; mouse move,
// buttons and wheel; size; close), the fake clock (ZvWinClock.h), fake joysticks
// (ZvWinJoystick.h) and a failing socket start-up (ZvWinSock.h), all in zvwin::test or zvwin.
#pragma once

#include "ZvWin.h"
#include "ZvWinInput.h"
