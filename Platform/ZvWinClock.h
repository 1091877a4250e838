// The millisecond tick count and sleep, and the fake clock tests drive them with.
// The real clock is CLOCK_MONOTONIC in milliseconds cut to 32 bits: it counts from the
// machine's start, never steps back, and wraps after 49.7 days (callers subtract in DWORD).
#pragma once

#include "ZvWinTypes.h"

#include <vector>

namespace zvwin {

// Milliseconds since the system started, modulo 2^32; the fake clock's value when it is on.
DWORD GetTickCount();

// Sleeps that many milliseconds. Under the fake clock it returns at once after advancing the
// clock by ms and recording the request.
void Sleep(DWORD ms);

namespace test {

// Switches GetTickCount and Sleep to the fake clock, starting at `start`. The null backend
// turns it on (at 10,000,000) when it is chosen.
void UseFakeClock(DWORD start);
// Back to the monotonic clock; forgets the recorded sleeps.
void UseRealClock();
bool FakeClockInUse();
// Fake clock only (ignored, with a log line, under the real clock).
void SetTickCount(DWORD now);
void AdvanceTickCount(DWORD ms);
// The sleep requests made under the fake clock since the last call, oldest first.
std::vector<DWORD> TakeSleeps();

} // namespace test
} // namespace zvwin
