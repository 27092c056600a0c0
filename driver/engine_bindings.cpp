// What the driver knows of the engine's own component kinds: their `get` entries, the controls
// that `set` reaches, the operations `call` reaches, and the camera part of `state`.
#include "driver/driver.hpp"

#include "engine/camera.hpp"
#include "engine/physics.hpp"
#include "engine/render_data.hpp"
#include "engine/ui/controls.hpp"

#include <cmath>

namespace lv::driver {

namespace {

json describeRenderer(const MeshRenderer& r) {
    json weights = json::array();
    if (auto* s = dynamic_cast<const SkinnedMeshRenderer*>(&r)) {
        size_t n = std::max(s->blendShapeWeights().size(), r.mesh ? r.mesh->blendShapes.size() : size_t(0));
        for (size_t i = 0; i < n; ++i) weights.push_back(num(s->getBlendShapeWeight(i)));
    }
    // The shared list holds the renderer's own instances once it has them; reading it never makes
    // instances, so `get` changes nothing.
    json materials = json::array();
    for (auto& m : r.sharedMaterials) {
        if (!m) {
            materials.push_back(nullptr);
            continue;
        }
        materials.push_back(
            jsonObject({{"name", m->name}, {"color", toJson(m->color)}, {"renderQueue", m->renderQueue}}));
    }
    return jsonObject({{"blendShapes", weights}, {"materials", materials}});
}

// The zoom is the camera's distance from its pivot (its parent) along the pivot's z axis, as the
// pinch-zoom controller measures it.
float zoomOf(const Camera& c) {
    return std::abs(c.gameObject().localPosition.z);
}

} // namespace

void registerEngineBindings(Bindings& b) {
    b.describe<Slider>("slider", [](const Slider& s, const Context&) {
        return jsonObject({{"value", num(s.value())},
                           {"min", num(s.minValue)},
                           {"max", num(s.maxValue)},
                           {"interactable", s.interactable}});
    });
    b.describe<Toggle>("toggle", [](const Toggle& t, const Context&) {
        return jsonObject({{"isOn", t.isOn()}, {"interactable", t.interactable}});
    });
    b.describe<Light>("light", [](const Light& l, const Context&) {
        return jsonObject({{"intensity", num(l.intensity)}});
    });
    b.describe<Camera>("camera", [](const Camera& c, const Context&) {
        return jsonObject({{"zoom", num(zoomOf(c))},
                           {"fieldOfView", num(c.fieldOfView)},
                           {"minHorizontalFov", num(c.minHorizontalFov)}});
    });
    b.describe<MeshRenderer>("renderer",
                             [](const MeshRenderer& r, const Context&) { return describeRenderer(r); });
    b.describe<Animator>("animator", [](const Animator& a, const Context&) {
        json bools = json::object();
        for (auto& [name, on] : a.bools()) bools[name] = on;
        return jsonObject({{"bools", bools}});
    });
    b.describe<Collider>("collider", [](const Collider& c, const Context&) {
        json out = jsonObject({{"kind", c.kindName()}, {"enabled", c.enabled}});
        // A capsule's two end points (world) and where the main camera shows them.
        if (const auto* cap = dynamic_cast<const CapsuleCollider*>(&c)) {
            const GameObject& o = c.gameObject();
            json ends = json::array(), screen = json::array();
            const Camera* cam = Camera::main(o.world());
            for (Vec3 p : {cap->pointA, cap->pointB}) {
                const Vec3 w = o.position() + o.rotation() * p;
                ends.push_back(toJson(w));
                if (cam) screen.push_back(toJson(cam->worldToScreenPoint(w)));
            }
            out["ends"] = ends;
            if (cam) out["screenEnds"] = screen;
            out["radius"] = num(cap->radius);
        }
        return out;
    });

    b.settable<Slider>("slider: a number", [](Slider& s, const json& v, const Context&) {
        s.setValue(floatFromJson(v, "the value of a slider"));
        return num(s.value());
    });
    b.settable<Toggle>("toggle: true or false", [](Toggle& t, const json& v, const Context& ctx) {
        t.setIsOn(fromJson<bool>(v, ctx, "the value of a toggle"));
        return json(t.isOn());
    });

    b.method("ParticleSystem", "play", &ParticleSystem::play);
    b.method("ParticleSystem", "stop", &ParticleSystem::stop);
    b.method("ParticleSystem", "clear", &ParticleSystem::clear);
    b.method("ParticleSystem", "isPlaying", &ParticleSystem::isPlaying);
    b.method("Animator", "setBool", &Animator::setBool);
    b.method("Animator", "getBool", &Animator::getBool);
    b.function<Light>("Light", "setIntensity", [](Light& l, float v) { l.intensity = v; });

    b.addStateSection([](json& state, const Context& ctx) {
        Camera* cam = Camera::main(ctx.world);
        if (!cam) return;
        GameObject& o = cam->gameObject();
        json camera = jsonObject({{"position", toJson(o.position())}});
        camera["pivotEuler"] = o.parent() ? toJson(o.parent()->eulerAngles()) : toJson(Vec3{});
        camera["zoom"] = num(zoomOf(*cam));
        state["camera"] = camera;
    });
}

} // namespace lv::driver
