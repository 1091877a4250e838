// Mesh building costs: every counted primitive builder at 1/64, 1/8 and all of the face bound
// (Mesh::MaxPrimitiveFaces), each ending with the smooth-normal pass over the whole mesh.
// The cost per face ("per_face", seconds) must stay flat up to the bound, for the shapes whose
// positions are shared by many faces (a cone's apex, a cylinder's cap centres, a sphere's
// poles) as much as for the even grids. Freed memory is kept, and a mesh at the bound is made
// and freed before the first case, so that a figure is the building's and not the kernel's
// first touch of the pages (such a mesh takes some 200 MB, past what the game keeps).
#include "FreedMemory.h"
#include "render/ZvMesh.h"

#include <benchmark/benchmark.h>

using Zivuvuri::Mesh;

namespace {

// One builder call a round on a fresh mesh, freed inside the round too.
template <class Build> void measure(benchmark::State& state, long long faces, Build build) {
    for (auto _ : state) {
        Mesh m(Mesh::MESH_TRIANGLES);
        build(m);
        benchmark::DoNotOptimize(m.polygons.data());
    }
    state.counters["faces"] = static_cast<double>(faces);
    state.counters["per_face"] = benchmark::Counter(
        static_cast<double>(faces),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetComplexityN(faces);
}

constexpr long long Bound = Mesh::MaxPrimitiveFaces;

// The apex and the base centre are each shared by every segment's face.
void BM_Cone(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    measure(state, Mesh::coneFaces(n), [n](Mesh& m) { m.createCone(1, 1, n); });
}
BENCHMARK(BM_Cone)
    ->Arg(Bound / 2 / 64)
    ->Arg(Bound / 2 / 8)
    ->Arg(Bound / 2)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Each cap centre is shared by every segment's face.
void BM_Cylinder(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    measure(state, Mesh::cylinderFaces(n), [n](Mesh& m) { m.createCylinder(1, 1, n); });
}
BENCHMARK(BM_Cylinder)
    ->Arg(Bound / 4 / 64)
    ->Arg(Bound / 4 / 8)
    ->Arg(Bound / 4)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Rings by segments: an even grid (257 x 512 at the bound), and two rings, whose poles are
// each shared by every segment's face.
void BM_Sphere(benchmark::State& state) {
    const int rings = static_cast<int>(state.range(0));
    const int segments = static_cast<int>(state.range(1));
    measure(state, Mesh::sphereFaces(rings, segments),
            [rings, segments](Mesh& m) { m.createSphere(1, rings, segments); });
}
BENCHMARK(BM_Sphere)
    ->Args({33, 64})
    ->Args({129, 128})
    ->Args({257, 512})
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_Sphere)
    ->Name("BM_SpherePoles")
    ->Args({2, Bound / 2 / 64})
    ->Args({2, Bound / 2 / 8})
    ->Args({2, Bound / 2})
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Rings by tube segments; every position is shared by six faces.
void BM_Torus(benchmark::State& state) {
    const int rings = static_cast<int>(state.range(0));
    const int tube = static_cast<int>(state.range(1));
    measure(state, Mesh::torusFaces(rings, tube),
            [rings, tube](Mesh& m) { m.createTorus(2, 0.5, rings, tube); });
}
BENCHMARK(BM_Torus)
    ->Args({32, 64})
    ->Args({128, 128})
    ->Args({256, 512})
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The smooth pass alone, on a torus built once.
void BM_SmoothNormals(benchmark::State& state) {
    Mesh m(Mesh::MESH_TRIANGLES);
    m.createTorus(2, 0.5, static_cast<int>(state.range(0)), static_cast<int>(state.range(0)));
    for (auto _ : state) m.calculateNormals(true, 90);
    state.SetComplexityN(state.range(0) * state.range(0));
}
BENCHMARK(BM_SmoothNormals)->RangeMultiplier(2)->Range(8, 128)->Complexity(benchmark::oN);

} // namespace

int main(int argc, char** argv) {
    zvbench::keepAllFreedMemory();
    {
        Mesh warm(Mesh::MESH_TRIANGLES);
        warm.createTorus(2, 0.5, 256, 512);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
