// Frame timing shared by the benchmarks that draw: warm-up frames, then the mean and the
// median time of whole frames (the frame's own work and its buffer swap), with the driver's
// queue drained before and after so no frame's drawing is left uncounted, and the main
// thread's CPU time a frame (the part a busy machine disturbs least: the driver rasterises
// on threads of its own). Header-only.
#pragma once

#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <vector>

namespace zvbench {

struct FrameTiming {
    double mean;   // ms a frame
    double median; // ms
    double cpu;    // ms of the main thread's CPU time a frame
    double faults; // minor page faults of the process a frame
    int frames;
    int warmUp;
};

namespace detail {

inline double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

inline long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

} // namespace detail

// `frame` draws and presents one frame.
template <typename Frame> FrameTiming timeFrames(int frames, int warmUpFrames, Frame&& frame) {
    if (frames < 1) frames = 1;
    for (int i = 0; i < warmUpFrames; i++) frame();
    glFinish();
    std::vector<double> times;
    times.reserve(static_cast<size_t>(frames));
    const double cpuStart = detail::threadCpuMs();
    const long faultsStart = detail::minorFaults();
    const auto start = std::chrono::steady_clock::now();
    auto last = start;
    for (int i = 0; i < frames; i++) {
        frame();
        const auto now = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    }
    glFinish();
    const std::chrono::duration<double, std::milli> spent =
        std::chrono::steady_clock::now() - start;
    const double cpu = detail::threadCpuMs() - cpuStart;
    const double faults = static_cast<double>(detail::minorFaults() - faultsStart);
    std::sort(times.begin(), times.end());
    return {spent.count() / frames,
            times[times.size() / 2],
            cpu / frames,
            faults / frames,
            frames,
            warmUpFrames};
}

// One line: "<what>  <mean> ms/frame (median <m>, main thread <c>, <f> faults) over <n> frames".
inline void printTiming(std::FILE* out, const char* what, const FrameTiming& t) {
    std::fprintf(out, "%-64s %8.3f ms/frame (median %8.3f, main thread %7.3f, %6.0f faults)", what,
                 t.mean, t.median, t.cpu, t.faults);
    std::fprintf(out, " over %d frames\n", t.frames);
    std::fflush(out);
}

} // namespace zvbench
