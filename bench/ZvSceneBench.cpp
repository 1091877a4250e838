// The scene's own cost per entity, without a graphics context: updates, matrices, the
// camera's view and frustum, and the bounding-sphere test before each entity's render pass,
// for N entities of which none, half or all lie outside the view (culled after the sphere
// test); the others go through the entity render pass into a renderer that draws nothing. It
// must stay linear in N. Run from a build without sanitizers, with ALSOFT_DRIVERS=null:
//
//   ALSOFT_DRIVERS=null build-release/bench/bench_scenes
#include "ZvCamera.h"
#include "ZvCoreServices.h"
#include "ZvScene.h"
#include "ZvSceneEntity.h"

#include "Support/LogCapture.h"
#include "Support/NullRenderer.h"
#include "Support/TestCore.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace Zivuvuri;

namespace {

// N entities of radius 0.5 in a row; every `outsideEvery`-th one far behind the camera.
void scenePass(benchmark::State& state, int outsideEvery) {
    zvtest::LogCapture quiet;
    zvtest::NullRenderer renderer;
    renderer.Resize(800, 600);
    zvtest::TestCore core(800, 600);
    CoreServices::getInstance()->setRenderer(&renderer);
    const int count = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<SceneEntity>> entities;
    auto scene = std::make_unique<Scene>();
    scene->getDefaultCamera()->setPosition(0, 0, 10);
    for (int i = 0; i < count; i++) {
        entities.push_back(std::make_unique<SceneEntity>());
        const bool outside = outsideEvery > 0 && i % outsideEvery == 0;
        entities.back()->setPosition((i % 16) * 0.1 - 0.8, 0, outside ? 50 : 0);
        entities.back()->setBBoxRadius(0.5);
        scene->addEntity(entities.back().get());
    }
    for (auto _ : state) {
        renderer.loadIdentity();
        scene->Render(nullptr);
    }
    state.SetItemsProcessed(state.iterations() * count);
    scene.reset();
    CoreServices::getInstance()->setRenderer(nullptr);
}

void BM_SceneAllDrawn(benchmark::State& state) { scenePass(state, 0); }
void BM_SceneHalfCulled(benchmark::State& state) { scenePass(state, 2); }
void BM_SceneAllCulled(benchmark::State& state) { scenePass(state, 1); }

} // namespace

BENCHMARK(BM_SceneAllDrawn)->RangeMultiplier(8)->Range(64, 32768);
BENCHMARK(BM_SceneHalfCulled)->RangeMultiplier(8)->Range(64, 32768);
BENCHMARK(BM_SceneAllCulled)->RangeMultiplier(8)->Range(64, 32768);

BENCHMARK_MAIN();
