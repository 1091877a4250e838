// Frame timing shared by the benchmarks that draw: a few warm-up frames, then the mean and
// the median time of whole frames (the frame's own work and its buffer swap), with the
// driver's queue drained before and after so no frame's drawing is left uncounted.
#pragma once

#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace zvbench {

struct FrameTiming {
    double mean;    // ms a frame
    double median;  // ms
};

// `frame` draws and presents one frame.
template <typename Frame>
FrameTiming timeFrames(int frames, Frame&& frame, int warmUpFrames = 10) {
    if (frames < 1) frames = 1;
    for (int i = 0; i < warmUpFrames; i++) frame();
    glFinish();
    std::vector<double> times;
    times.reserve(static_cast<size_t>(frames));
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
    std::sort(times.begin(), times.end());
    return {spent.count() / frames, times[times.size() / 2]};
}

} // namespace zvbench
