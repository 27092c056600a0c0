// What the driver knows of the examination views: their part of `state`, and the `get` entries
// of the nine positions view and the Hess chart.
#include "driver/app_bindings.hpp"

#include "app/examination.hpp"
#include "app/hess_chart_view.hpp"
#include "app/nine_gaze_view.hpp"
#include "engine/render_data.hpp"
#include "engine/ui/graphics.hpp"
#include "engine/world.hpp"

namespace lv::driver {

void registerExaminationBindings(Bindings& b) {
    b.addStateSection([](json& state, const Context& ctx) {
        const app::Examination* e = ctx.world.findObjectOfType<app::Examination>(true);
        if (!e) return;
        state["examination"] = jsonObject({{"chooser", e->choosing()},
                                           {"view", e->openView().empty() ? json() : json(e->openView())},
                                           {"fading", e->fading()}});
    });
    b.describe<app::NineGazeView>("NineGazeView", [](const app::NineGazeView& v, const Context& ctx) {
        json tiles = json::object();
        for (size_t i = 0; i < v.tiles.size(); ++i) {
            const lv::Image* p = v.tiles[i].picture;
            tiles[app::kNinePositions[i].name] =
                jsonObject({{"label", v.tiles[i].label ? json(v.tiles[i].label->text) : json()},
                            {"picture", p && p->texture ? json::array({num(p->uv[0]), num(p->uv[1]), num(p->uv[2]),
                                                                       num(p->uv[3])})
                                                        : json()}});
        }
        return jsonObject({{"builds", v.builds()},
                           {"picturesDrawn", ctx.world.captures.drawn},
                           {"picturesPending", ctx.world.captures.pending.size()},
                           {"tiles", tiles}});
    });
    b.describe<app::HessChartView>("HessChartView", [](const app::HessChartView& v, const Context&) {
        return jsonObject({{"builds", v.builds()}, {"lastSave", v.lastSave()}});
    });
}

} // namespace lv::driver
