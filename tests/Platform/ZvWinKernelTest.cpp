// Tick count, sleep and the fake clock; the recursive, owner-checked mutex; detached threads;
// socket start-up.
#include "ZvWinTest.h"

#include "Support/Waiting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <time.h>

using namespace zvwin;

namespace {

TEST(Clock, FakeSleepAdvancesAtOnceAndWrapsLikeTheRealCount) {
    test::UseFakeClock(1000);
    EXPECT_EQ(GetTickCount(), 1000u);
    Sleep(11);
    EXPECT_EQ(GetTickCount(), 1011u);
    // 0xFFFFFFF0 is 16 below the wrap, so sleeping 21 ends at 5. The unsigned difference 5 -
    // 0xFFFFFFF0 is still 21, which is why elapsed time must be computed in DWORD.
    test::SetTickCount(0xFFFFFFF0u);
    const DWORD before = GetTickCount();
    Sleep(21);
    EXPECT_EQ(GetTickCount(), 5u);
    EXPECT_EQ(static_cast<DWORD>(GetTickCount() - before), 21u);
    test::AdvanceTickCount(3000);
    EXPECT_EQ(GetTickCount(), 3005u);
    // Only calls to Sleep are recorded; the 3000 added by hand is not. Taking the list also
    // empties it, as the next line checks.
    EXPECT_EQ(test::TakeSleeps(), (std::vector<DWORD>{11, 21}));
    EXPECT_TRUE(test::TakeSleeps().empty());
    // The clock is shared by the whole process, so the real one is put back for the tests that
    // follow.
    test::UseRealClock();
}

TEST(Clock, RealCountIsTheMonotonicClockNotTimeSinceStart) {
    test::UseRealClock();
    // The cast keeps the low 32 bits, so this value wraps at the same point as the tick count.
    const auto millis = [] {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<DWORD>(static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                                  ts.tv_nsec / 1000000);
    };
    // The same clock, read between two readings of it (however long a loaded machine takes).
    const DWORD before = millis();
    const DWORD now = GetTickCount();
    const DWORD after = millis();
    // Compares distances from before and not the raw counts, so the check holds even if the
    // counter wraps between the readings.
    EXPECT_LE(static_cast<DWORD>(now - before), static_cast<DWORD>(after - before));
    Sleep(20);
    EXPECT_GE(static_cast<DWORD>(GetTickCount() - now), 20u);
}

// A timeout of 0 only tries. It does not release what it takes, so the tests use it where the
// mutex is expected to be held.
DWORD tryTake(void* mutex) { return WaitForSingleObject(static_cast<HANDLE>(mutex), 0); }

// Waits for the end before asking for the exit code, which would otherwise still be STILL_ACTIVE.
// The handle is closed here, so the caller gets only the routine's result.
DWORD runOnThread(LPTHREAD_START_ROUTINE routine, void* parameter) {
    HANDLE t = CreateThread(nullptr, 0, routine, parameter, 0, nullptr);
    EXPECT_NE(t, nullptr);
    WaitForSingleObject(t, INFINITE);
    DWORD code = 0;
    GetExitCodeThread(t, &code);
    CloseHandle(t);
    return code;
}

// Takes and releases on the same thread, since a release from any other would be refused. If the
// mutex can't be taken, && skips the release.
DWORD takeAndRelease(void* mutex) {
    HANDLE m = static_cast<HANDLE>(mutex);
    return WaitForSingleObject(m, 0) == WAIT_OBJECT_0 && ReleaseMutex(m) ? 1 : 0;
}

DWORD releaseFromOtherThread(void* mutex) { return ReleaseMutex(static_cast<HANDLE>(mutex)); }

TEST(Mutex, OwnerMayTakeItAgainAndOnlyTheOwnerReleases) {
    HANDLE m = CreateMutexW(nullptr, 0, nullptr);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(WaitForSingleObject(m, INFINITE), WAIT_OBJECT_0);
    // The mutex now counts two holds, so it takes two releases before another thread can have it.
    ASSERT_EQ(WaitForSingleObject(m, INFINITE), WAIT_OBJECT_0); // no deadlock
    EXPECT_EQ(runOnThread(tryTake, m), WAIT_TIMEOUT);
    EXPECT_EQ(runOnThread(releaseFromOtherThread, m), 0u);
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_EQ(runOnThread(tryTake, m), WAIT_TIMEOUT); // still held once
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_FALSE(ReleaseMutex(m));                 // not held at all
    EXPECT_EQ(runOnThread(takeAndRelease, m), 1u); // free now for any thread
    EXPECT_TRUE(CloseHandle(m));
    // The first close ended the handle, so a second one and a wait on it must fail instead of
    // touching a mutex that is gone.
    EXPECT_FALSE(CloseHandle(m));
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_FAILED);
}

TEST(Mutex, CreatedOwnedIsHeldByTheCreator) {
    HANDLE m = CreateMutexW(nullptr, 1, nullptr);
    EXPECT_EQ(runOnThread(tryTake, m), WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseMutex(m));
    CloseHandle(m);
}

// Signals between the test and its thread; they are atomic because both sides use them without a
// lock.
std::atomic<bool> go{false};
std::atomic<bool> finished{false};

DWORD waitThenFinish(void*) {
    while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    finished = true;
    return 1;
}

TEST(Thread, RunsToItsEndWhenItsHandleIsDroppedAtOnce) {
    DWORD id = 0;
    HANDLE t = CreateThread(nullptr, 0, waitThenFinish, nullptr, 0, &id);
    ASSERT_NE(t, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, GetCurrentThreadId());
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(t, &code));
    // go is still false, so the routine is in its waiting loop and the thread can't have ended
    // yet.
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(CloseHandle(t)); // the thread goes on; nothing joins it, nothing ends the process
    go = true;
    // The handle is closed and can't be waited on any more, so the flag set by the routine is the
    // only sign that it ran to its end.
    EXPECT_TRUE(zvtest::waitUntil([] { return finished.load(); }));
}

TEST(Thread, ExitCodeIsWhatTheRoutineReturned) {
    // With go already true the routine skips its loop and returns 1 at once.
    go = true;
    EXPECT_EQ(runOnThread(waitThenFinish, nullptr), 1u);
    // A thread without a routine is refused with a null handle.
    EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
}

TEST(Sockets, StartSucceedsWithTheVersionAskedForUnlessATestSaysOtherwise) {
    WSADATA data;
    EXPECT_EQ(WSAStartup(0x0202, &data), 0);
    EXPECT_EQ(data.wVersion, 0x0202);
    EXPECT_EQ(data.wHighVersion, 0x0202);
    test::SetSocketStartupResult(10091);
    EXPECT_EQ(WSAStartup(0x0202, &data), 10091);
    // The forced result would otherwise stay in force for later start-ups.
    test::SetSocketStartupResult(0);
    EXPECT_EQ(WSAStartup(0x0202, &data), 0);
}

} // namespace
