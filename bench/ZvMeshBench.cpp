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

// The faces of a round, and the seconds a face takes ("per_face").
void countFaces(benchmark::State& state, long long faces) {
    state.counters["faces"] = static_cast<double>(faces);
    state.counters["per_face"] = benchmark::Counter(
        static_cast<double>(faces),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One builder call a round on a fresh mesh, freed inside the round too.
template <class Build> void measure(benchmark::State& state, long long faces, Build build) {
    for (auto _ : state) {
        Mesh m(Mesh::MESH_TRIANGLES);
        build(m);
        benchmark::DoNotOptimize(m.polygons.data());
    }
    countFaces(state, faces);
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

// The normal pass alone, at the torus's and the two-ring sphere's sizes above, on a mesh built
// once: smooth, the share of the builders' cost that grouping the corners by position takes;
// flat, the floor of a pass that reads and writes every vertex and groups nothing.
void normalPass(benchmark::State& state, bool smooth) {
    const int rings = static_cast<int>(state.range(0));
    const int segments = static_cast<int>(state.range(1));
    Mesh m(Mesh::MESH_TRIANGLES);
    if (rings == 2) m.createSphere(1, rings, segments);
    else m.createTorus(2, 0.5, rings, segments);
    for (auto _ : state) m.calculateNormals(smooth, 90);
    countFaces(state, m.getPolygonCount());
}
void BM_SmoothNormals(benchmark::State& state) { normalPass(state, true); }
void BM_FlatNormals(benchmark::State& state) { normalPass(state, false); }
void normalPassSizes(benchmark::internal::Benchmark* b) {
    b->Args({32, 64})
        ->Args({128, 128})
        ->Args({256, 512})
        ->Args({2, Bound / 2 / 64})
        ->Args({2, Bound / 2 / 8})
        ->Args({2, Bound / 2})
        ->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_SmoothNormals)->Apply(normalPassSizes);
BENCHMARK(BM_FlatNormals)->Apply(normalPassSizes);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    zvbench::keepAllFreedMemory();
    {
        Mesh warm(Mesh::MESH_TRIANGLES);
        warm.createTorus(2, 0.5, 256, 512);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
