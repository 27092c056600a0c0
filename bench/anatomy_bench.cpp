// Start-up cost of the anatomy: decoding the baked head, hair and top, the brows, the eyes and
// their textures, lids and muscle models, and dressing a whole scene (the whole of dress(),
// which should stay within about 20 ms natively).
#include "engine/world.hpp"
#include "scene/anatomy/brows.hpp"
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

// The parts over the skin: hair and top (decoded), the brows (laid on the skin, hair painted).
static void BM_HairTopBrows(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(makeHairMesh());
        benchmark::DoNotOptimize(makeTopMesh());
        benchmark::DoNotOptimize(makeBrowMesh());
        benchmark::DoNotOptimize(makeBrowTexture());
    }
}
BENCHMARK(BM_HairTopBrows)->Unit(benchmark::kMillisecond);

static void BM_Eyeball(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(makeEyeballMesh());
        benchmark::DoNotOptimize(makeEyeballMaterials());
    }
}
BENCHMARK(BM_Eyeball)->Unit(benchmark::kMillisecond);

static void BM_ScleraTexture(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(makeScleraTexture());
}
BENCHMARK(BM_ScleraTexture)->Unit(benchmark::kMillisecond);

static void BM_IrisTexture(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(makeIrisTexture());
}
BENCHMARK(BM_IrisTexture)->Unit(benchmark::kMillisecond);

static void BM_GlobeTexture(benchmark::State& state) {
    auto sclera = makeScleraTexture();
    auto iris = makeIrisTexture();
    for (auto _ : state) benchmark::DoNotOptimize(makeGlobeTexture(*sclera, *iris));
}
BENCHMARK(BM_GlobeTexture)->Unit(benchmark::kMillisecond);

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

// One eye's muscle model posed for a new turn of its globe: what the muscle view pays in each
// frame in which the eye turns (the mesh then goes to the GPU again).
static void BM_PoseMuscleModel(benchmark::State& state) {
    MuscleModel model = makeMuscleModel(false);
    std::vector<MuscleCollider> colliders;
    float yaw = 0;
    for (auto _ : state) {
        yaw = yaw > 30 ? -30 : yaw + 1;
        poseMuscleModel(*model.layout, lv::angleAxis(yaw, {0, 1, 0}) * lv::angleAxis(yaw * 0.5f, {1, 0, 0}), *model.mesh,
                        &colliders);
        benchmark::DoNotOptimize(model.mesh->positions.data());
    }
}
BENCHMARK(BM_PoseMuscleModel)->Unit(benchmark::kMicrosecond);
