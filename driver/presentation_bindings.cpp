// What the driver knows of the eyes' presentation and of the toasts: the lid, pupil and blink
// fields of each EYE in `state` and in the "Eye" entry of `get`, the toast on screen in `state`,
// the Eye's blink and lid operations and the ToastManager's NewToast for `call`, and the
// ToastManager's own `get` entry.
#include "driver/app_bindings.hpp"

#include "app/corneal_reflexes.hpp"
#include "app/eye.hpp"
#include "app/toast_manager.hpp"
#include "engine/ui/fading_group.hpp"
#include "engine/ui/graphics.hpp"
#include "engine/world.hpp"

namespace lv::driver {

namespace {

using app::Eye;
using app::ToastManager;

// Adds the presentation fields to an EYE object made by describeEye.
void addPresentation(const Eye& e, json& eye, const Context& ctx) {
    if (e.eyelid) eye["lidAngle"] = num(signedAngle(e.eyelid->eulerAngles().x));
    eye["lidClosure"] = num(e.LidClosureNow());
    if (e.lowerEyelid) eye["lowerLidAngle"] = num(signedAngle(e.lowerEyelid->eulerAngles().x));
    eye["forceEyelidOpen"] = e.forceEyelidOpen;
    eye["disableBlinking"] = e.disableBlinking;
    json states = json::object();
    for (auto& [nerve, on] : e.pupilNerveStates)
        states[ctx.bindings.enumToJson(nerve).get<std::string>()] = on;
    eye["pupilNerveStates"] = states;
}

json hirschbergState(const app::CornealReflexes& c) {
    using Light = app::CornealReflexes::Light;
    auto reading = [](const app::CornealReflexes::Reading& r) -> json {
        if (!r.valid) return nullptr;
        return jsonObject({{"decentration", toJson(r.decentration)}, {"reflex", toJson(r.reflex)}});
    };
    json estimate = nullptr;
    if (c.estimate.valid)
        estimate = jsonObject({{"deviatingEye", c.estimate.deviatingRight ? "right" : "left"},
                               {"horizontal", num(c.estimate.horizontal)},
                               {"vertical", num(c.estimate.vertical)},
                               {"degreesPerMm", num(c.estimate.degreesPerMm)}});
    return jsonObject({{"shown", c.readoutShown()},
                       {"light", c.light == Light::Viewer  ? json("viewer")
                                 : c.light == Light::Torch ? json("torch")
                                                           : json(nullptr)},
                       {"right", reading(c.readings[0])},
                       {"left", reading(c.readings[1])},
                       {"estimate", estimate},
                       {"text", c.readoutShown() && c.readoutText ? json(c.readoutText->text) : json(nullptr)}});
}

json toastState() {
    ToastManager* m = ToastManager::singleton;
    const GameObject* copy = m ? m->spawnedToast : nullptr;
    if (!copy || !copy->activeInHierarchy()) return nullptr;
    const GameObject* holder = m->messagePath.empty() ? copy : copy->find(m->messagePath);
    const auto* text = holder ? holder->getComponent<Text>() : nullptr;
    const auto* group = copy->getComponent<FadingGroup>();
    return jsonObject({{"text", text ? json(text->text) : json(nullptr)},
                       {"alpha", group ? num(group->alpha) : json(nullptr)},
                       {"path", copy->path()}});
}

} // namespace

void registerPresentationBindings(Bindings& b) {
    using V = ToastManager::toastVerticalPositions;
    using H = ToastManager::toastHorizontalSize;
    b.enumeration<V>(
        "toastVerticalPositions",
        {{"Top", V::Top}, {"Bottom", V::Bottom}, {"Middle", V::Middle}, {"Preserve", V::Preserve}});
    b.enumeration<H>("toastHorizontalSize", {{"Full", H::Full},
                                             {"ThreeFourths", H::ThreeFourths},
                                             {"Half", H::Half},
                                             {"OneFourth", H::OneFourth},
                                             {"Preserve", H::Preserve}});

    b.method("Eye", "Blink", &Eye::Blink);
    b.method("Eye", "ToggleBlinking", &Eye::ToggleBlinking);
    b.method("Eye", "ShouldEyesBlink", &Eye::ShouldEyesBlink);
    b.method("Eye", "ToggleRaisedEyelid", &Eye::ToggleRaisedEyelid);

    b.function<ToastManager>(
        "ToastManager", "NewToast",
        [](ToastManager& m, std::string message, GameObject* parent, V position, H size, float duration) {
            if (!parent)
                throw CommandError("argument 2 of ToastManager.NewToast must be the path of the "
                                   "interface element under which the toast appears");
            m.NewToast(message, parent, position, size, duration);
        });
    b.describe<ToastManager>("ToastManager", [](const ToastManager& m, const Context&) {
        return jsonObject({{"singleton", ToastManager::singleton == &m},
                           {"toastTemplate", m.toastTemplate},
                           {"messagePath", m.messagePath},
                           {"spawnedToast", m.spawnedToast ? json(m.spawnedToast->path()) : json(nullptr)}});
    });

    // Runs after the app's describer and state section, which made the EYE objects.
    b.addDescriber([](const GameObject& o, json& components, const Context& ctx) {
        if (const Eye* e = o.getComponent<Eye>(); e && components.contains("Eye"))
            addPresentation(*e, components["Eye"], ctx);
    });
    b.addStateSection([](json& state, const Context& ctx) {
        if (state.contains("eyes"))
            for (auto& [side, eye] : state["eyes"].items())
                if (eye.contains("path"))
                    if (GameObject* o = ctx.world.find(eye["path"].get<std::string>()))
                        if (const Eye* e = o->getComponent<Eye>()) addPresentation(*e, eye, ctx);
        if (ToastManager::singleton) state["toast"] = toastState();
        if (const auto* reflexes = ctx.world.findObjectOfType<app::CornealReflexes>()) state["hirschberg"] = hirschbergState(*reflexes);
    });
}

} // namespace lv::driver
