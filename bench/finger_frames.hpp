// What the whole-frame benchmarks share: the simulator's scene on an upright phone, and the
// measured frames with a finger down in the regular view that wanders between two points, so that
// the eyes keep turning.
#pragma once

#include "app/game_manager.hpp"
#include "engine/ui/draw_list.hpp"
#include "engine/world.hpp"
#include "scene/scene.hpp"

#include <benchmark/benchmark.h>

namespace bench {

// The scene built and its first frame stepped.
inline void startPhoneScene(lv::World& world) {
    world.clock.screenWidth = 1170;
    world.clock.screenHeight = 2532;
    scene::buildScene(world);
    world.awakePending();
    world.step(1.f / 30);
}

// One frame per iteration, the interface's draw list included.
inline void framesWithWanderingFinger(benchmark::State& state, lv::World& world) {
    const lv::Vec2 a{300, 1500}, b{900, 1100};
    world.input.queue({lv::PointerEvent::Phase::Down, 0, a});
    world.step(1.f / 30);
    world.step(1.f / 30);
    if (app::GameManager::spoofEyeLooking) state.SkipWithError("the finger did not take the gaze");
    long i = 0;
    for (auto _ : state) {
        const float t = float(i++ % 60) / 59.f;
        world.input.queue({lv::PointerEvent::Phase::Move, 0, a + (b - a) * t});
        world.beginFrame(1.f / 30);
        auto items = lv::collectDrawList(world);
        benchmark::DoNotOptimize(items.data());
        world.endFrame();
    }
}

} // namespace bench
