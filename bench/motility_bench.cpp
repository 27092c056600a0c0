// The clinical motility model: one whole headless frame of the simulator's scene in that model
// with a finger down in the regular view and the right eye's abducens palsied (both eyes posed
// from one binocular solve each frame), and the solve alone for a healthy and a palsied fixing
// eye. The frame's budget is that of the seed model's frame (frame_bench: 150 microseconds in
// the release build), well inside the 33 ms of a frame at 30 frames per second.
#include "app/eye.hpp"
#include "app/game_manager.hpp"
#include "app/motility_model.hpp"
#include "app/ocular_motility.hpp"
#include "bench/finger_frames.hpp"
#include "engine/ui/draw_list.hpp"
#include "engine/world.hpp"
#include "scene/scene.hpp"

#include <benchmark/benchmark.h>

namespace {

void BM_ClinicalFrameWithFingerDown(benchmark::State& state) {
    lv::World world;
    bench::startPhoneScene(world);
    auto* model = world.findObjectOfType<app::MotilityModel>(true);
    if (!model) {
        state.SkipWithError("no motility model in the scene");
        return;
    }
    model->SetModel(app::MotilityModel::models::Clinical);
    if (state.range(0)) model->rightEye->SetMuscleStrength(app::eyeMuscles::LateralRectus, 0);
    bench::framesWithWanderingFinger(state, world);
}
BENCHMARK(BM_ClinicalFrameWithFingerDown)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// range(0): 0 healthy eyes, 1 the right abducens palsied and the left eye fixing, 2 the same
// with the palsied eye fixing (the command searched to its limits).
void BM_BinocularSolve(benchmark::State& state) {
    app::BinocularInput in;
    if (state.range(0) > 0) {
        in.right[size_t(app::eyeMuscles::LateralRectus)] = 0;
        in.fixing = state.range(0) == 1 ? app::FixingEye::Left : app::FixingEye::Right;
    }
    long i = 0;
    for (auto _ : state) {
        in.gazeYaw = -25.f + float(i % 51);
        in.gazeUp = -20.f + float((i * 7) % 41);
        ++i;
        benchmark::DoNotOptimize(app::solveBinocular(in));
    }
}
BENCHMARK(BM_BinocularSolve)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace
