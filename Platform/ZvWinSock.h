// The socket library's start-up. The engine starts it and never uses a socket, so there is
// nothing to start on this system: the call reports success with the version asked for.
#pragma once

#include "ZvWinTypes.h"

namespace zvwin {

struct WSADATA {
    WORD wVersion = 0;
    WORD wHighVersion = 0;
};

// 0 on success (data filled with the version asked for, up to 2.2); otherwise the test's
// chosen error code.
int WSAStartup(WORD versionRequested, WSADATA* data);
int WSACleanup();

namespace test {
// Makes every later WSAStartup return `result` (0 restores success).
void SetSocketStartupResult(int result);
} // namespace test

} // namespace zvwin
