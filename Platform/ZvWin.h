// The platform layer in one include: Win32-shaped windows, messages, display, OpenGL contexts,
// clock, threads, joysticks and socket start-up, all in namespace zvwin. Choose a backend once
// at start-up (UseSdlBackend in sdl/ZvSdlBackend.h, UseNullBackend in null/ZvNullBackend.h).
#pragma once

#include "ZvWinClock.h"
#include "ZvWinGL.h"
#include "ZvWinJoystick.h"
#include "ZvWinLog.h"
#include "ZvWinMessages.h"
#include "ZvWinSock.h"
#include "ZvWinThread.h"
#include "ZvWinTypes.h"
#include "ZvWinWindows.h"
