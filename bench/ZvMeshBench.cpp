// Mesh building costs: the primitive builders end with the smooth-normal pass over the whole
// mesh, which must stay linear in the vertex count for the sizes scripts ask for.
#include "render/ZvMesh.h"

#include <benchmark/benchmark.h>

using Zivuvuri::Mesh;

static void BM_CreateSphere(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Mesh m(Mesh::MESH_TRIANGLES);
        m.createSphere(1, n, n);
        benchmark::DoNotOptimize(m.polygons.data());
    }
    state.SetComplexityN(state.range(0) * state.range(0));
}
BENCHMARK(BM_CreateSphere)->RangeMultiplier(2)->Range(8, 128)->Complexity(benchmark::oN);

static void BM_SmoothNormals(benchmark::State& state) {
    Mesh m(Mesh::MESH_TRIANGLES);
    m.createTorus(2, 0.5, static_cast<int>(state.range(0)), static_cast<int>(state.range(0)));
    for (auto _ : state) m.calculateNormals(true, 90);
    state.SetComplexityN(state.range(0) * state.range(0));
}
BENCHMARK(BM_SmoothNormals)->RangeMultiplier(2)->Range(8, 128)->Complexity(benchmark::oN);

BENCHMARK_MAIN();
