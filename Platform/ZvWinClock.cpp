// Tick count and sleep over CLOCK_MONOTONIC and nanosleep, with a switchable fake clock.
// SDL_GetTicks is deliberately not used: it starts at 0 when SDL starts, which would change the
// first frame's measured time (the frame clock relies on a large tick count at start-up).
#include "ZvWinClock.h"

#include "ZvWinLog.h"

#include <cerrno>
#include <mutex>
#include <time.h>

namespace zvwin {

namespace {

struct FakeClock {
    std::mutex lock;
    bool on = false;
    DWORD now = 0;
    std::vector<DWORD> sleeps;
};

FakeClock& fake() {
    static FakeClock clock;
    return clock;
}

DWORD monotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Unsigned arithmetic throughout: the cut to 32 bits is the wrap of the tick count.
    const std::uint64_t ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                             static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<DWORD>(ms);
}

} // namespace

DWORD GetTickCount() {
    FakeClock& f = fake();
    {
        std::lock_guard<std::mutex> g(f.lock);
        if (f.on) return f.now;
    }
    return monotonicMs();
}

void Sleep(DWORD ms) {
    FakeClock& f = fake();
    {
        std::lock_guard<std::mutex> g(f.lock);
        if (f.on) {
            f.now += ms; // wraps like the real count
            f.sleeps.push_back(ms);
            return;
        }
    }
    timespec rest{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
        // a signal cut the sleep short: sleep the rest
    }
}

namespace test {

void UseFakeClock(DWORD start) {
    FakeClock& f = fake();
    std::lock_guard<std::mutex> g(f.lock);
    f.on = true;
    f.now = start;
    f.sleeps.clear();
}

void UseRealClock() {
    FakeClock& f = fake();
    std::lock_guard<std::mutex> g(f.lock);
    f.on = false;
    f.sleeps.clear();
}

bool FakeClockInUse() {
    FakeClock& f = fake();
    std::lock_guard<std::mutex> g(f.lock);
    return f.on;
}

void SetTickCount(DWORD now) {
    FakeClock& f = fake();
    std::lock_guard<std::mutex> g(f.lock);
    if (!f.on) {
        Log("zvwin: SetTickCount ignored, the real clock is in use\n");
        return;
    }
    f.now = now;
}

void AdvanceTickCount(DWORD ms) {
    FakeClock& f = fake();
    std::lock_guard<std::mutex> g(f.lock);
    if (!f.on) {
        Log("zvwin: AdvanceTickCount ignored, the real clock is in use\n");
        return;
    }
    f.now += ms;
}

std::vector<DWORD> TakeSleeps() {
    FakeClock& f = fake();
    std::lock_guard<std::mutex> g(f.lock);
    std::vector<DWORD> out;
    out.swap(f.sleeps);
    return out;
}

} // namespace test
} // namespace zvwin
