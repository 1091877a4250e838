// A library for LD_PRELOAD that ends a program at its first presented frame and reports how
// long the program took to get there: the start-up measurement of bench/compare.sh startup,
// the same for the game, a peer engine and the floor. It stands in for SDL's buffer swap (which
// every one of them calls through the dynamic linker), hands the call on, then appends
//   first frame <ms> ms, peak RSS <MiB> MiB, CPU <ms> ms, main thread <ms> ms
// to the file named by ZV_FIRST_FRAME_REPORT (standard error without one), the time counted
// from ZV_START_NS (CLOCK_REALTIME nanoseconds, taken just before the program was started),
// and ends the process at once: nothing after the first frame is measured. The CPU figures
// (every thread's, and the thread that presents the frame) are the ones a busy machine
// disturbs least; the time also shows what no CPU figure does, waiting. With
// ZV_FIRST_FRAME_STEPS set the report also times the start-up's steps (FirstFrameSteps.cpp).
#include "FirstFrameSteps.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

double clockMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double ms(const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; }

void report() {
    const double now = clockMs(CLOCK_REALTIME);
    const double mainThread = clockMs(CLOCK_THREAD_CPUTIME_ID);
    const char* start = std::getenv("ZV_START_NS");
    const double since = start ? now - std::strtod(start, nullptr) / 1e6 : -1;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const char* path = std::getenv("ZV_FIRST_FRAME_REPORT");
    std::FILE* out = path ? std::fopen(path, "a") : nullptr;
    std::fprintf(out ? out : stderr,
                 "first frame %.1f ms, peak RSS %.1f MiB, CPU %.1f ms, main thread %.1f ms\n",
                 since, usage.ru_maxrss / 1024.0, ms(usage.ru_utime) + ms(usage.ru_stime),
                 mainThread);
    zvbench::reportSteps(out ? out : stderr);
    if (out) std::fclose(out);
}

} // namespace

// SDL's own signature; the window is only passed on.
extern "C" void SDL_GL_SwapWindow(void* window) {
    using Swap = void (*)(void*);
    static const Swap real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    if (real) real(window);
    report();
    _exit(0);
}
