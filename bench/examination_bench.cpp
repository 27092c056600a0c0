// What the nine positions view costs on the renderer (llvmpipe through EGL where there is no GPU):
// a phone's frame (1170 x 2532) with the view up and nothing changing, and a frame in which a
// strength changes, so that the view measures the nine positions again and the renderer draws its
// nine pictures before the frame. The difference is the price of one rebuild; the Hess chart's
// software drawing of both charts is measured on its own.
#include "app/eye.hpp"
#include "app/examination.hpp"
#include "app/hess_chart_view.hpp"
#include "app/nine_gaze_view.hpp"
#include "engine/world.hpp"
#include "render/offscreen.hpp"
#include "render/renderer.hpp"
#include "scene/scene.hpp"

#include <benchmark/benchmark.h>

namespace {

constexpr int kW = 1170, kH = 2532;

struct Phone {
    lv::World world;
    render::Offscreen target;
    render::Renderer renderer;
    app::Eye* right = nullptr;
    bool ok = false;
    explicit Phone(const char* view) {
        world.clock.screenWidth = kW;
        world.clock.screenHeight = kH;
        world.clock.pixelRatio = 3;
        scene::buildScene(world);
        world.awakePending();
        std::string error;
        if (!target.create(kW, kH, &error, 1) || !renderer.init(&error)) return;
        frame();
        auto* exam = world.findObjectOfType<app::Examination>(true);
        right = world.findObjectOfType<app::Eye>(true);
        exam->OpenChooser();
        for (int i = 0; i < 20; ++i) frame();
        exam->OpenView(view);
        for (int i = 0; i < 40; ++i) frame();
        ok = !exam->openView().empty();
    }
    void frame() {
        world.beginFrame(1.f / 30);
        renderer.draw(world, kW, kH);
        world.endFrame();
    }
};

void BM_NinePositionsSteady(benchmark::State& state) {
    Phone p("ninegaze");
    if (!p.ok) return state.SkipWithError("no view");
    for (auto _ : state) p.frame();
}
BENCHMARK(BM_NinePositionsSteady)->Unit(benchmark::kMillisecond);

void BM_NinePositionsRebuild(benchmark::State& state) {
    Phone p("ninegaze");
    if (!p.ok) return state.SkipWithError("no view");
    long i = 0;
    long captures = 0;
    for (auto _ : state) {
        p.right->SetMuscleStrength(app::eyeMuscles::LateralRectus, 0.5f + 0.25f * float(i++ % 2));
        p.frame();
        captures += p.renderer.lastFrame().captures;
    }
    state.counters["pictures"] = benchmark::Counter(double(captures), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_NinePositionsRebuild)->Unit(benchmark::kMillisecond);

void BM_HessChartRebuild(benchmark::State& state) {
    Phone p("hess");
    if (!p.ok) return state.SkipWithError("no view");
    long i = 0;
    for (auto _ : state) {
        p.right->SetMuscleStrength(app::eyeMuscles::LateralRectus, 0.5f + 0.25f * float(i++ % 2));
        p.frame();
    }
}
BENCHMARK(BM_HessChartRebuild)->Unit(benchmark::kMillisecond);

} // namespace
