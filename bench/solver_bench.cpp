// The eye's rotation solver on the built scene: the per-frame inverse search and the set-up's
// horizontal table. CalculateContractness runs every frame for each following eye.
#include "app/eye.hpp"
#include "app/game_manager.hpp"
#include "engine/world.hpp"
#include "scene/scene.hpp"

#include <benchmark/benchmark.h>

#include <array>

namespace {

struct Rig {
    lv::World world;
    app::Eye* eye = nullptr;
    Rig() {
        scene::buildScene(world);
        world.awakePending();
        world.step(1.f / 30.f);
        eye = world.findObjectOfType<app::GameManager>()->rightEye;
    }
};

// Gazes across the elliptical range, including ones where only the obliques or only the vertical
// recti work.
const std::array<std::array<float, 3>, 6> kGazes{{
    {0, 0, 0},
    {350, 20, 0},
    {15, 335, 0},
    {340, 23, 0},
    {5, 325, 0},
    {20, 30, 0},
}};

void BM_CalculateContractness(benchmark::State& state) {
    Rig rig;
    std::array<float, 3> found{};
    size_t i = 0;
    for (auto _ : state) {
        rig.eye->CalculateContractness(kGazes[i++ % kGazes.size()], found);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_CalculateContractness)->Unit(benchmark::kMicrosecond);

void BM_PreCalculateRotation(benchmark::State& state) {
    Rig rig;
    for (auto _ : state) {
        rig.eye->PreCalculateRotation();
        benchmark::DoNotOptimize(rig.eye->precalcedRotations[0][1000]);
    }
}
BENCHMARK(BM_PreCalculateRotation)->Unit(benchmark::kMicrosecond);

} // namespace
