// Start-up cost of the anatomy: decoding the baked head, building the eyes, lids and muscle
// models, and dressing a whole scene.
#include "engine/world.hpp"
#include "scene/anatomy/dress.hpp"
#include "scene/anatomy/eye.hpp"
#include "scene/anatomy/head.hpp"
#include "scene/anatomy/lids.hpp"
#include "scene/anatomy/muscles.hpp"
#include "scene/scene.hpp"

#include <benchmark/benchmark.h>

using namespace scene::anatomy;

static void BM_HeadMesh(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(makeHeadMesh());
}
BENCHMARK(BM_HeadMesh)->Unit(benchmark::kMillisecond);

static void BM_Eyeball(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(makeEyeballMesh());
        benchmark::DoNotOptimize(makeEyeballMaterials());
    }
}
BENCHMARK(BM_Eyeball)->Unit(benchmark::kMillisecond);

static void BM_Lids(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(makeLid(Lid::Upper, false));
        benchmark::DoNotOptimize(makeLid(Lid::Lower, false));
    }
}
BENCHMARK(BM_Lids)->Unit(benchmark::kMillisecond);

static void BM_MuscleModel(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(makeMuscleModel(false));
        benchmark::DoNotOptimize(makeMuscleMaterials(nullptr));
    }
}
BENCHMARK(BM_MuscleModel)->Unit(benchmark::kMillisecond);

// Everything dress() makes for both eyes, on the real rig.
static void BM_Dress(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<lv::World>();
        scene::buildScene(*world);
        state.ResumeTiming();
        benchmark::DoNotOptimize(dress(*world));
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Dress)->Unit(benchmark::kMillisecond);
