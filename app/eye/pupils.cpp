// The pupil reflex of the pupil view: the examination tool's distance to each pupil sets both
// pupils (direct and consensual reflex), and the pupil panel's switches model defects of it.
#include "app/eye.hpp"

#include "app/game_manager.hpp"
#include "app/view_constants.hpp"
#include "engine/ui/controls.hpp"
#include "engine/world.hpp"

#include <cmath>

namespace app {

// The toggles' states in the scene are not read: every switch starts off in the model. A child
// whose name is no nerve gets no entry and no listener.
void Eye::attachPupilToggles() {
    if (!pupilNerveParent) return;
    for (auto& child : pupilNerveParent->children()) {
        auto* toggle = child->getComponent<lv::Toggle>();
        if (!toggle) continue;
        std::optional<cranialNerves> nerve = parseCranialNerve(child->name);
        if (!nerve) {
            world().log.fault("Eye on " + gameObject().path(), "the toggle " + child->path() + " names no cranial nerve");
            continue;
        }
        pupilNerveStates.set(*nerve, false);
        const cranialNerves n = *nerve;
        toggle->onValueChanged.add([this, toggle, n](bool) { TogglePupilNerve(toggle, n); });
    }
}

void Eye::TogglePupilNerve(lv::Toggle* toggle, cranialNerves nerve) {
    pupilNerveStates.set(nerve, toggle->isOn());
}

// A switch that the panel lacks counts as off (the reflex works); the absence of each is logged once.
bool Eye::pupilSwitch(cranialNerves nerve) {
    if (const bool* on = pupilNerveStates.find(nerve)) return *on;
    world().log.fault("Eye on " + gameObject().path(),
                      "the pupil panel has no " + std::string(toString(nerve)) + " toggle");
    return false;
}

// The light's distance from this pupil in the plane of the face (z ignored).
float Eye::lightDistance(const lv::GameObject& tool) const {
    const lv::Vec3 p = pupilPositionRef->position();
    const lv::Vec3 t = tool.position();
    return std::sqrt((p.x - t.x) * (p.x - t.x) + (p.y - t.y) * (p.y - t.y));
}

void Eye::UpdatePupils() {
    lv::GameObject* tool = menuScript->tool;
    if (!tool) {
        setPupilWeight(kWidePupil);
        return;
    }
    if (!pupilPositionRef) return world().log.fault("Eye on " + gameObject().path(), "no pupilPositionRef set");
    const float d = lightDistance(*tool);
    if (d > flashlightRadius) return;
    if (pupilSwitch(cranialNerves::CNII)) return;
    // A light within reach of both eyes: the eye it is nearer to (the stronger stimulus) sets
    // both pupils, whichever eye steps last in the frame.
    if (otherEye && otherEye->pupilPositionRef && !otherEye->pupilSwitch(cranialNerves::CNII)) {
        const float other = otherEye->lightDistance(*tool);
        if (other <= otherEye->flashlightRadius && other < d) return;
    }

    // A radius of 0 reaches only a light right at the pupil: the smallest pupil.
    const float w =
        flashlightRadius > 0 ? lv::clamp(d / flashlightRadius * kWidePupil, 0.f, kWidePupil) : 0.f;
    // A pupil-involving oculomotor palsy cuts the pupil's motor supply as the panel's switch does:
    // that pupil stays wide, while the light it senses still reaches the other pupil.
    if (!pupilSwitch(cranialNerves::CNIIIPartialPup) && !pupilPalsyOn()) setPupilWeight(w);
    if (otherEye && !otherEye->pupilSwitch(cranialNerves::CNIIIPartialPup) && !otherEye->pupilPalsyOn())
        otherEye->setPupilWeight(w);
}

} // namespace app
