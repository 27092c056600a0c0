// One whole headless frame of the simulator's scene with a finger down in the regular view: the
// event system and gestures, both eyes following the finger (ray cast, limits, handshake, solver,
// rotation, panel sliders), the controller's steps and the interface's layout for the draw list.
// Budget: 150 microseconds per frame in the release build.
#include "app/eye.hpp"
#include "app/game_manager.hpp"
#include "bench/finger_frames.hpp"
#include "engine/ui/draw_list.hpp"
#include "engine/world.hpp"

#include <benchmark/benchmark.h>

namespace {

void BM_FrameWithFingerDown(benchmark::State& state) {
    lv::World world;
    bench::startPhoneScene(world);
    bench::framesWithWanderingFinger(state, world);
}
BENCHMARK(BM_FrameWithFingerDown)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// The pieces of the frame above, for finding where its time goes.
struct Built {
    lv::World world;
    Built() { bench::startPhoneScene(world); }
};

void BM_DrawListOnly(benchmark::State& state) {
    Built b;
    for (auto _ : state) {
        auto items = lv::collectDrawList(b.world);
        benchmark::DoNotOptimize(items.data());
    }
}
BENCHMARK(BM_DrawListOnly)->Unit(benchmark::kMicrosecond);

void BM_FrameWithoutInput(benchmark::State& state) {
    Built b;
    app::GameManager::spoofEyeLooking = true; // both eyes still follow a target every frame
    for (auto _ : state) b.world.step(1.f / 30);
}
BENCHMARK(BM_FrameWithoutInput)->Unit(benchmark::kMicrosecond);

void BM_FingerMoveWithoutEyes(benchmark::State& state) {
    Built b;
    for (auto* e : b.world.findObjectsOfType<app::Eye>()) e->enabled = false;
    b.world.input.queue({lv::PointerEvent::Phase::Down, 0, {300, 1500}});
    b.world.step(1.f / 30);
    long i = 0;
    for (auto _ : state) {
        b.world.input.queue({lv::PointerEvent::Phase::Move, 0, {300.f + float(i++ % 60), 1500}});
        b.world.step(1.f / 30);
    }
}
BENCHMARK(BM_FingerMoveWithoutEyes)->Unit(benchmark::kMicrosecond);

} // namespace
