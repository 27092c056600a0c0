// What the driver knows of the interface toolkit and the gesture layer: the `get` entries of
// buttons, text fields, scroll views, fading groups, rectangles, texts and images; text fields
// for `set`; the screen point of an interface element for `press` and `drag` (the centre of its
// screen rectangle); the pinch-zoom limits of the camera in `get` and `state`.
#include "driver/driver.hpp"

#include "engine/camera.hpp"
#include "engine/gestures.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/fading_group.hpp"
#include "engine/ui/graphics.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_view.hpp"
#include "engine/ui/text_input.hpp"

namespace lv::driver {

namespace {

void addZoomLimits(const GameObject& o, json& camera) {
    if (const PinchZoom* z = o.getComponent<PinchZoom>()) {
        camera["zoom"] = num(z->zoom());
        camera["zoomMin"] = num(z->minZoom());
        camera["zoomMax"] = num(z->maxZoom());
    }
}

} // namespace

void registerInterfaceBindings(Bindings& b) {
    b.describe<Button>("button", [](const Button& c, const Context&) {
        return jsonObject({{"interactable", c.interactable}});
    });
    b.describe<TextInput>("textInput", [](const TextInput& t, const Context&) {
        return jsonObject({{"text", t.text()}});
    });
    b.describe<ScrollView>("scrollView", [](const ScrollView& s, const Context&) {
        return jsonObject({{"position", toJson(s.normalizedPosition())}});
    });
    b.describe<FadingGroup>("fadingGroup", [](const FadingGroup& g, const Context&) {
        return jsonObject({{"alpha", num(g.alpha)},
                           {"interactable", g.interactable},
                           {"blocksRaycasts", g.blocksRaycasts}});
    });
    b.describe<RectTransform>("rect", [](const RectTransform& r, const Context&) {
        Rect s = r.screenRect();
        return jsonObject(
            {{"anchorMin", toJson(r.anchorMin)},
             {"anchorMax", toJson(r.anchorMax)},
             {"offsetMin", toJson(r.offsetMin)},
             {"offsetMax", toJson(r.offsetMax)},
             {"pivot", toJson(r.pivot)},
             {"screenRect", json::array({num(s.min.x), num(s.min.y), num(s.max.x), num(s.max.y)})}});
    });
    b.describe<Text>("text", [](const Text& t, const Context&) {
        // The type's height on the screen in pixels: its size in layout units times the Canvas'
        // scale and the object's own scale.
        const Canvas* canvas = t.gameObject().getComponentInParent<Canvas>();
        const float px = t.fontSize * (canvas ? canvas->scaleFactor() : 1.f) * t.gameObject().lossyScale().y;
        return jsonObject({{"text", t.text}, {"color", toJson(t.color)}, {"fontPixels", num(px)}});
    });
    b.describe<Image>("image", [](const Image& i, const Context&) {
        json j = jsonObject({{"color", toJson(i.color)}});
        if (i.shape == Image::Shape::Icon) j["icon"] = i.icon;
        return j;
    });
    b.addDescriber([](const GameObject& o, json& components, const Context&) {
        if (components.contains("camera")) addZoomLimits(o, components["camera"]);
    });

    b.settable<TextInput>("text input: a string", [](TextInput& t, const json& v, const Context& ctx) {
        t.setText(fromJson<std::string>(v, ctx, "the value of a text input"));
        return json(t.text());
    });

    b.addLocator([](const GameObject& o, const Context&) -> std::optional<Vec2> {
        const RectTransform* r = o.getComponent<RectTransform>();
        if (!r) return std::nullopt;
        return r->screenRect().center();
    });

    b.addStateSection([](json& state, const Context& ctx) {
        Camera* cam = Camera::main(ctx.world);
        if (cam && state.contains("camera")) addZoomLimits(cam->gameObject(), state["camera"]);
    });
}

} // namespace lv::driver
