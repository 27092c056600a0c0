// The eye's set-up and the listeners that connect its settings panel to the muscle model.
#include "app/eye.hpp"
#include "app/motility_model.hpp"

#include "app/game_manager.hpp"
#include "engine/ui/controls.hpp"
#include "engine/world.hpp"

namespace app {

void Eye::start() {
    setUpLinks();
    SetMuscleContraction(eyeMuscles::Levator, -1.f); // lid fully open
    attachSliderListeners();
    PreCalculateRotation();
    attachToggleListeners(cranialNerveParent, &Eye::ToggleCranialNerve);
    attachPupilToggles();
    setUpMuscleView();
    setUpBlinking();
}

void Eye::setUpLinks() {
    lv::World& w = world();
    muscleList = muscleDragChanges.keys();
    lastMousePos = {float(w.clock.screenWidth) * 0.5f, float(w.clock.screenHeight) * 0.5f, 0};
    menuScript = w.findObjectOfType<GameManager>();
    motility = w.findObjectOfType<MotilityModel>(true);
    raycastCamera = lv::Camera::byName(w, "Raycast Camera");
    if (!menuScript) return w.log.fault("Eye on " + gameObject().path(), "no GameManager in the scene; the eye stays still");
    if (!raycastCamera) w.log.fault("Eye on " + gameObject().path(), "Raycast Camera not found");
    otherEye = isRightEye ? menuScript->leftEye : menuScript->rightEye;
}

// The value carried by an event is not used: the callee reads the control itself.
void Eye::attachSliderListeners() {
    for (auto& [muscle, obj] : contractionSliders) {
        if (!obj) continue;
        if (auto* slider = obj->getComponent<lv::Slider>()) {
            eyeMuscles m = muscle;
            slider->onValueChanged.add(
                [this, m, slider](float) { SetMuscleContraction(m, slider->value()); });
        }
    }
    for (auto& [muscle, obj] : strengthSliders) {
        if (!obj) continue;
        if (auto* slider = obj->getComponent<lv::Slider>()) {
            eyeMuscles m = muscle;
            slider->onValueChanged.add([this, m, slider](float) { SetMuscleStrength(m, slider->value()); });
        }
    }
}

// One listener per direct child that carries a toggle, in sibling order. The child's name is read
// as a nerve at every change; a name that is no nerve writes one line and changes nothing.
void Eye::attachToggleListeners(lv::GameObject* container, ToggleTarget target) {
    if (!container) return;
    for (auto& child : container->children()) {
        auto* toggle = child->getComponent<lv::Toggle>();
        if (!toggle) continue;
        toggle->onValueChanged.add([this, toggle, target](bool) {
            const std::string& name = toggle->gameObject().name;
            if (auto nerve = parseCranialNerve(name))
                (this->*target)(toggle, *nerve);
            else
                world().log.fault("Eye on " + gameObject().path(),
                                  "the toggle " + toggle->gameObject().path() + " names no cranial nerve");
        });
    }
}

} // namespace app
