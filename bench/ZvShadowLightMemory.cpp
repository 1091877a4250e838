// What a shadow-casting spot light costs in memory once it is gone: the game's stage makes one
// with a 1024-pixel shadow map on every visit and deletes it when the room is left. Each
// round makes a scene with a caster and such a light, draws one frame (so the map is really
// rendered into), and deletes them; the resident set's growth over the rounds after a warm-up
// is what every visit leaves behind. Prints the figure per round. Needs a display (Xvfb).
#include "EngineBench.h"
#include "scenes/ZvScene.h"
#include "scenes/ZvSceneLight.h"
#include "scenes/ZvScenePrimitive.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#ifdef __GLIBC__
#include <malloc.h>
#endif

using namespace Zivuvuri;

namespace {

// The resident set in kilobytes, from /proc/self/status.
long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

// One visit: a scene, a box and a shadow-casting light of `side` pixels, a frame, all gone.
void visit(zvbench::EngineBench& bench, int side) {
    auto* scene = new Scene();
    auto* box = new ScenePrimitive(ScenePrimitive::TYPE_BOX, 1, 1, 1);
    scene->addEntity(box);
    auto* light = new SceneLight(SceneLight::SPOT_LIGHT, scene, 1, 1, 0, 0);
    light->setPosition(0, 5, 0);
    light->setPitch(-90);
    light->enableShadows(true, side);
    scene->addLight(light);
    bench.renderer.BeginRender();
    scene->Render(nullptr);
    bench.renderer.EndRender();
    scene->removeLight(light);
    delete light;
    scene->removeEntity(box);
    delete box;
    delete scene;
}

} // namespace

int main(int argc, char** argv) {
    int rounds = 20, side = 1024;
    bool keepFreed = true;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) rounds = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--hand-back-freed-memory") == 0) keepFreed = false;
        else if (std::strcmp(argv[i], "--side") == 0 && i + 1 < argc) side = std::atoi(argv[++i]);
        else {
            std::printf(
                "usage: bench_shadow_light_memory [--rounds N (20)] [--side PIXELS (1024)] "
                "[--hand-back-freed-memory]\n");
            return std::strcmp(argv[i], "--help") == 0 ? 0 : 1;
        }
    }
    // Freed memory is kept for reuse, as the game's program keeps it (EngineBench sets it once
    // the renderer has started); the other way the C library's first thresholds come back, and
    // large blocks go back to the kernel at once, so the resident set shows only what is still
    // allocated.
    zvbench::EngineBench bench(320, 240);
    if (!bench.ok("bench_shadow_light_memory")) return 1;
#ifdef __GLIBC__
    if (!keepFreed) {
        mallopt(M_TRIM_THRESHOLD, 128 << 10);
        mallopt(M_MMAP_THRESHOLD, 128 << 10);
    }
#endif
    for (int i = 0; i < 3; i++) visit(bench, side); // the driver's own first-use allocations
    const long before = residentKilobytes();
    for (int i = 0; i < rounds; i++) visit(bench, side);
    const long after = residentKilobytes();
    std::fprintf(bench.out(),
                 "shadow light %dx%d, %d rounds: resident %ld -> %ld kB, %.1f kB a round\n", side,
                 side, rounds, before, after, double(after - before) / rounds);
    return 0;
}
