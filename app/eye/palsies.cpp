// Cranial nerve palsies: applying and releasing a palsy's strength table, and the reset of the
// eyes' palsy, pupil-reflex and strength controls.
#include "app/eye.hpp"

#include "app/game_manager.hpp"
#include "app/toast_manager.hpp"
#include "engine/render_data.hpp"
#include "engine/ui/controls.hpp"
#include "engine/world.hpp"

namespace app {

namespace {
constexpr float kRegularPupil = 40.f;
constexpr float kWidePupil = 80.f;

bool isOculomotor(cranialNerves n) {
    return n == cranialNerves::CNIIIFullNoPup || n == cranialNerves::CNIIIFullPup ||
           n == cranialNerves::CNIIIPartialNoPup || n == cranialNerves::CNIIIPartialPup;
}
bool involvesPupil(cranialNerves n) {
    return n == cranialNerves::CNIIIFullPup || n == cranialNerves::CNIIIPartialPup;
}
} // namespace

void Eye::setStrengthSlider(eyeMuscles muscle, bool interactable, float value) {
    lv::GameObject* const* obj = strengthSliders.find(muscle);
    if (!obj || !*obj) return;
    if (auto* slider = (*obj)->getComponent<lv::Slider>()) {
        slider->interactable = interactable;
        slider->setValue(value);
    }
}

void Eye::setPupilWeight(float weight) {
    if (eyeRenderer) eyeRenderer->setBlendShapeWeight(0, weight);
}

void Eye::ToggleCranialNerve(lv::Toggle* toggle, cranialNerves nerve) {
    const auto* table = nerveConditions.find(nerve);
    if (!table) {
        world().log.error("Toggle " + toggle->gameObject().path() + ": " + std::string(toString(nerve)) +
                          " is no palsy of the eye muscles");
        return;
    }
    const bool on = toggle->isOn();

    if (!isOculomotor(nerve)) {
        for (auto& [muscle, strength] : *table) {
            setStrengthSlider(muscle, !on, on ? strength : 1.f);
            SetMuscleStrength(muscle, on ? strength : 1.f);
        }
        return;
    }

    lv::GameObject* raiseEyelid = nullptr;
    if (cranialNerveParent && cranialNerveParent->parent())
        raiseEyelid = cranialNerveParent->parent()->findChild("Raise Eyelid Toggle");
    if (!raiseEyelid) world().log.error("Eye on " + gameObject().path() + ": Raise Eyelid Toggle not found");

    if (on) {
        for (auto& [muscle, strength] : *table) {
            SetMuscleStrength(muscle, strength);
            if (muscle != eyeMuscles::Levator) setStrengthSlider(muscle, false, strength);
        }
        if (involvesPupil(nerve)) setPupilWeight(kWidePupil);
        if (raiseEyelid) {
            raiseEyelid->setActive(true);
            if (auto* t = raiseEyelid->getComponent<lv::Toggle>(); t && t->isOn()) forceEyelidOpen = true;
        }
    } else {
        for (auto& [muscle, strength] : *table) {
            SetMuscleStrength(muscle, 1.f);
            if (muscle == eyeMuscles::Levator)
                SetMuscleContraction(eyeMuscles::Levator, -1.f);
            else
                setStrengthSlider(muscle, true, 1.f);
        }
        if (involvesPupil(nerve)) setPupilWeight(kRegularPupil);
        if (raiseEyelid) raiseEyelid->setActive(false);
        forceEyelidOpen = false;
    }
}

void Eye::ResetEyes() {
    if (isRightEye) {
        lv::GameObject* grandparent = gameObject().parent() ? gameObject().parent()->parent() : nullptr;
        lv::GameObject* leftObj = grandparent ? grandparent->find("left eye parent/eyeball_left_j") : nullptr;
        Eye* left = leftObj ? leftObj->getComponent<Eye>() : nullptr;
        if (left && !left->isRightEye)
            left->ResetEyes();
        else
            world().log.error("Eye on " + gameObject().path() + ": left eye parent/eyeball_left_j not found");
        announceEyesReset();
        GameManager::spoofEyeLooking = true;
    }

    auto switchOff = [](lv::GameObject* container) {
        if (!container) return;
        for (auto& child : container->children())
            if (auto* t = child->getComponent<lv::Toggle>()) t->setIsOn(false);
    };
    switchOff(cranialNerveParent);
    switchOff(pupilNerveParent);
    for (auto& [muscle, obj] : strengthSliders) {
        if (!obj) continue;
        if (auto* slider = obj->getComponent<lv::Slider>()) slider->setValue(1.f);
    }
}

void Eye::announceEyesReset() {
    ToastManager* toasts = ToastManager::singleton;
    if (!toasts || !menuScript) return;
    toasts->NewToast("Eyes reset", &menuScript->gameObject(), ToastManager::toastVerticalPositions::Preserve,
                     ToastManager::toastHorizontalSize::Preserve, 3.f);
}

} // namespace app
