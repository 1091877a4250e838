// Loading animation files: Skeleton::addAnimation reads every key of every curve into a
// BezierCurve, whose arc-length table must cost the same for each key however long the curve
// is. Headless, from files written at start-up. Two cases: a long clip (50 bones, 7 curves of
// 1,800 keys each, as a minute of motion capture at 30 keys a second gives), and one curve of
// N keys, whose time per key ("per_key") stays flat from 100 to 10,000 keys when loading is
// linear. Run from a release build:
//
//   build-rel/bench/bench_animation
#include "scenes/ZvSkeleton.h"

#include "Support/LogCapture.h"
#include "Support/SkeletonFiles.h"
#include "Support/TestCore.h"
#include "Support/TestSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Zivuvuri;
using zvtest::BoneRecord;
using zvtest::CurveRecord;
using zvtest::TrackRecord;

namespace {

// A chain of bones, each the child of the one before.
std::vector<BoneRecord> chain(int count) {
    std::vector<BoneRecord> bones(static_cast<size_t>(count));
    for (int i = 0; i < count; i++) {
        bones[static_cast<size_t>(i)].name = "bone" + std::to_string(i);
        bones[static_cast<size_t>(i)].hasParent = i > 0 ? 1 : 0;
        bones[static_cast<size_t>(i)].parent = static_cast<uint32_t>(i > 0 ? i - 1 : 0);
    }
    return bones;
}

// A curve of `keys` (value, time) keys 1/30 s apart, of a smooth motion with some noise.
CurveRecord curve(uint32_t type, int keys) {
    CurveRecord c{type, {}};
    for (int i = 0; i < keys; i++)
        c.points.push_back({static_cast<float>(std::sin(i * 0.05 + type) + 0.01 * (i * 7919 % 13)),
                            static_cast<float>(i / 30.0)});
    return c;
}

// Each track's curves: the three positions and the four rotation parts.
std::string clip(int bones, int keys) {
    std::vector<TrackRecord> tracks;
    for (int b = 0; b < bones; b++) {
        TrackRecord t{static_cast<uint32_t>(b), {}};
        for (uint32_t type : {7u, 8u, 9u, 3u, 4u, 5u, 6u}) t.curves.push_back(curve(type, keys));
        tracks.push_back(t);
    }
    return zvtest::animationBytes(static_cast<float>(keys / 30.0), tracks);
}

// Loads the file into a fresh skeleton of `bones` bones as often as the benchmark asks.
void loadAnimation(benchmark::State& state, int bones, const std::string& bytes) {
    // One hub for the whole run (its sound manager has nothing to play), its lines kept out
    // of the figures.
    setenv("ALSOFT_DRIVERS", "null", 0);
    static zvtest::LogCapture quiet;
    static zvtest::TestCore core;
    zvtest::TempDir dir;
    dir.write("body.skeleton", zvtest::skeletonBytes(chain(bones)));
    dir.write("clip.anim", bytes);
    for (auto _ : state) {
        state.PauseTiming();
        Skeleton skeleton(dir.file("body.skeleton"));
        state.ResumeTiming();
        skeleton.addAnimation("clip", dir.file("clip.anim"));
        benchmark::DoNotOptimize(skeleton.getNumAnimations());
    }
}

void BM_LoadClip(benchmark::State& state) {
    const int bones = 50, keys = 1800;
    loadAnimation(state, bones, clip(bones, keys));
    state.counters["keys"] = bones * 7 * keys;
}

void BM_KeysPerCurve(benchmark::State& state) {
    const int keys = static_cast<int>(state.range(0));
    loadAnimation(state, 1, zvtest::animationBytes(1, {{0, {curve(8, keys)}}}));
    state.counters["per_key"] = benchmark::Counter(
        keys, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_LoadClip)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KeysPerCurve)
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
