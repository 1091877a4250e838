// Filling a screen: N shapes put on top one after another with Screen::addChild, as a room's
// drawing does, a whole drawing of N rectangles loaded onto a screen by the SVG loader, and a
// drawing of more text than its labels may cover (two screens' worth of the surface's pixels)
// at three surface sizes: the slowest text a drawing can ask for.
// Without a graphics context. Screen::addChild puts an entity on top of a list it knows to be
// in order without reading the others (ZIndex counts every write of a place); what grows with
// N is the allocator's work and the caches' misses. The loader's entity cap
// (svgloader::MaxEntities) bounds what a drawing allocates. Run from a build without sanitizers, with ALSOFT_DRIVERS=null:
//
//   ALSOFT_DRIVERS=null build-release/bench/bench_screen_fill
#include "render/ZvCoreServices.h"
#include "screens/ZvFontManager.h"
#include "screens/ZvScreen.h"
#include "screens/ZvScreenShape.h"
#include "surface.h"
#include "svgloader.h"

#include "Support/FontSupport.h"
#include "Support/LogCapture.h"
#include "Support/NullRenderer.h"
#include "Support/TestCore.h"
#include "Support/TestSupport.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace Zivuvuri;

namespace {

void BM_ScreenAddChild(benchmark::State& state) {
    zvtest::LogCapture quiet;
    zvtest::NullRenderer renderer;
    zvtest::TestCore core(800, 600);
    CoreServices::getInstance()->setRenderer(&renderer);
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Screen screen;
        screen.ownsChildren = true;
        for (int i = 0; i < count; i++)
            screen.addChild(new ScreenShape(ScreenShape::SHAPE_TYPE_RECTANGLE, 10, 10, 0, 0));
        benchmark::DoNotOptimize(screen.children.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
    CoreServices::getInstance()->setRenderer(nullptr);
}

void BM_DrawingOfRects(benchmark::State& state) {
    zvtest::LogCapture quiet;
    zvtest::NullRenderer renderer;
    zvtest::TestCore core(800, 600);
    CoreServices::getInstance()->setRenderer(&renderer);
    surface_height = 600;
    const int count = static_cast<int>(state.range(0));
    std::string text = "<svg height=\"600\">\n";
    for (int i = 0; i < count; i++)
        text += "<rect x=\"" + std::to_string(i % 800) + "\" y=\"" + std::to_string(i % 600) +
                "\" width=\"4\" height=\"4\" style=\"fill:#336699\"/>\n";
    text += "</svg>\n";
    zvtest::TempDir dir;
    dir.write("room.svg", text);
    for (auto _ : state) {
        Screen screen;
        screen.ownsChildren = true;
        svgloader loader(&screen);
        benchmark::DoNotOptimize(loader.load(dir.file("room.svg")));
    }
    state.SetItemsProcessed(state.iterations() * count);
    CoreServices::getInstance()->setRenderer(nullptr);
}

// 120 lines of 60 letters at size 16 on a 600-high page; about 80 fit the labels' budget.
void BM_DrawingOfText(benchmark::State& state) {
    zvtest::LogCapture quiet;
    zvtest::NullRenderer renderer;
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    zvtest::TestCore core(width, height);
    CoreServices::getInstance()->setRenderer(&renderer);
    CoreServices::getInstance()->getFontManager()->registerFont("mono", zvtest::MonoPath);
    surface_width = width;
    surface_height = height;
    std::string text = "<svg height=\"600\">\n";
    for (int i = 0; i < 120; i++)
        text += "<text x=\"5\" y=\"" + std::to_string(20 + 14 * (i % 40)) +
                "\" style=\"font-size:16\">" + std::string(60, static_cast<char>('a' + i % 26)) +
                "</text>\n";
    text += "</svg>\n";
    zvtest::TempDir dir;
    dir.write("room.svg", text);
    size_t labels = 0;
    for (auto _ : state) {
        Screen screen;
        screen.ownsChildren = true;
        svgloader loader(&screen);
        benchmark::DoNotOptimize(loader.load(dir.file("room.svg")));
        labels = screen.children.size();
    }
    state.counters["labels"] = static_cast<double>(labels);
    CoreServices::getInstance()->setRenderer(nullptr);
}

} // namespace

BENCHMARK(BM_DrawingOfText)
    ->Args({1366, 768})
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenAddChild)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
// Past the cap the rest of the drawing is parsed but makes nothing.
BENCHMARK(BM_DrawingOfRects)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
