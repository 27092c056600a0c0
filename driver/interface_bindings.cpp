// What the driver knows of the interface toolkit: the `get` entries of rectangles, fading groups,
// buttons, texts and images, the pinch zoom's range in the camera's entries, and the screen
// point of an interface element for `press` and `drag` (the centre of its screen rectangle).
#include "driver/driver.hpp"

#include "engine/camera.hpp"
#include "engine/gestures.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/fading_group.hpp"
#include "engine/ui/graphics.hpp"
#include "engine/ui/rect_transform.hpp"

namespace lv::driver {

namespace {

json toJson2(Vec2 v) { return json::array({num(v.x), num(v.y)}); }

json colorJson(Color c) { return json::array({num(c.r), num(c.g), num(c.b), num(c.a)}); }

bool insideCanvas(const GameObject& o) {
    for (const GameObject* p = &o; p; p = p->parent())
        if (p->getComponent<Canvas>()) return true;
    return false;
}

} // namespace

void registerInterfaceBindings(Bindings& b) {
    b.describe<RectTransform>("rect", [](const RectTransform& r, const Context&) {
        Rect s = r.screenRect();
        return json{{"anchorMin", toJson2(r.anchorMin)}, {"anchorMax", toJson2(r.anchorMax)},
                    {"offsetMin", toJson2(r.offsetMin)}, {"offsetMax", toJson2(r.offsetMax)},
                    {"pivot", toJson2(r.pivot)},
                    {"screenRect", json::array({num(s.min.x), num(s.min.y), num(s.max.x), num(s.max.y)})}};
    });
    b.describe<FadingGroup>("fadingGroup", [](const FadingGroup& g, const Context&) {
        return json{{"alpha", num(g.alpha)}, {"interactable", g.interactable}, {"blocksRaycasts", g.blocksRaycasts}};
    });
    b.describe<Button>("button", [](const Button& bt, const Context&) { return json{{"interactable", bt.interactable}}; });
    b.describe<Text>("text", [](const Text& t, const Context&) {
        return json{{"text", t.text}, {"color", colorJson(t.color)}};
    });
    b.describe<Image>("image", [](const Image& i, const Context&) { return json{{"color", colorJson(i.color)}}; });

    // An interface element is pressed at the centre of its screen rectangle.
    b.addLocator([](const GameObject& o, const Context&) -> std::optional<Vec2> {
        if (!insideCanvas(o)) return std::nullopt;
        Rect s = RectTransform::placementOf(o).screenRect();
        return s.center();
    });

    // The pinch zoom's range joins the camera's part of `state`.
    b.addStateSection([](json& state, const Context& ctx) {
        Camera* cam = Camera::main(ctx.world);
        if (!cam || !state.contains("camera")) return;
        if (auto* z = cam->gameObject().getComponent<PinchZoom>()) {
            state["camera"]["zoomMin"] = num(z->minZoom());
            state["camera"]["zoomMax"] = num(z->maxZoom());
        }
    });
}

} // namespace lv::driver
