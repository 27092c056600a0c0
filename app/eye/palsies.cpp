// Cranial nerve palsies: applying and releasing a palsy's strength table, and the reset of the
// eyes' palsy, pupil-reflex and strength controls.
#include "app/eye.hpp"

#include "app/eye/partner.hpp"
#include "app/game_manager.hpp"
#include "app/toast_manager.hpp"
#include "app/view_constants.hpp"
#include "engine/render_data.hpp"
#include "engine/ui/controls.hpp"
#include "engine/world.hpp"

#include <algorithm>

namespace app {

namespace {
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

bool Eye::palsyOn(cranialNerves nerve) const {
    if (!cranialNerveParent) return false;
    lv::GameObject* o = cranialNerveParent->findChild(toString(nerve));
    auto* t = o ? o->getComponent<lv::Toggle>() : nullptr;
    return t && t->isOn();
}

bool Eye::pupilPalsyOn() const {
    return palsyOn(cranialNerves::CNIIIFullPup) || palsyOn(cranialNerves::CNIIIPartialPup);
}

float Eye::palsyPupil() const {
    return pupilPalsyOn() ? kWidePupil : kRegularPupil;
}

// The palsies that are on act together: each muscle keeps the lowest strength that any of them
// leaves it, and full strength once none of them reaches it. Switching one palsy on or off
// recomputes the muscles of its table from the toggles that are on after the change, so the
// order in which palsies were switched never matters.
void Eye::ToggleCranialNerve(lv::Toggle* toggle, cranialNerves nerve) {
    const auto* table = nerveConditions.find(nerve);
    if (!table)
        return world().log.fault("Eye on " + gameObject().path(), "the toggle " + toggle->gameObject().path() + " names " +
                                                                      std::string(toString(nerve)) +
                                                                      ", no palsy of the eye muscles");

    for (auto& [muscle, ignored] : *table) {
        float strength = 1.f;
        bool weakened = false;
        for (auto& [other, conditions] : nerveConditions) {
            const float* s = conditions.find(muscle);
            if (!s || !palsyOn(other)) continue;
            strength = std::min(strength, *s);
            weakened = true;
        }
        if (muscle == eyeMuscles::Levator) {
            const float before = GetMuscleStrength(eyeMuscles::Levator);
            SetMuscleStrength(eyeMuscles::Levator, strength);
            // A stronger levator lifts the lid as far as it now can; a weaker one lets it drop
            // through the strength's clamp.
            if (strength > before) SetMuscleContraction(eyeMuscles::Levator, -strength);
        } else {
            setStrengthSlider(muscle, !weakened, strength);
            SetMuscleStrength(muscle, strength);
        }
    }
    if (!isOculomotor(nerve)) return;

    if (involvesPupil(nerve)) setPupilWeight(palsyPupil());

    lv::GameObject* raiseEyelid = nullptr;
    if (cranialNerveParent && cranialNerveParent->parent())
        raiseEyelid = cranialNerveParent->parent()->findChild("Raise Eyelid Toggle");
    if (!raiseEyelid) {
        world().log.fault("Eye on " + gameObject().path(), "Raise Eyelid Toggle not found");
        if (!anyOculomotorOn()) forceEyelidOpen = false;
        return;
    }
    auto* raise = raiseEyelid->getComponent<lv::Toggle>();
    if (anyOculomotorOn()) {
        raiseEyelid->setActive(true);
        if (raise && raise->isOn()) forceEyelidOpen = true;
    } else {
        // Hidden, the switch goes off, so the next oculomotor palsy's lid droops until the switch
        // is used again. Its listener flips forceEyelidOpen, which is then cleared either way.
        if (raise) raise->setIsOn(false);
        forceEyelidOpen = false;
        raiseEyelid->setActive(false);
    }
}

bool Eye::anyOculomotorOn() const {
    for (cranialNerves n : {cranialNerves::CNIIIFullNoPup, cranialNerves::CNIIIFullPup,
                            cranialNerves::CNIIIPartialNoPup, cranialNerves::CNIIIPartialPup})
        if (palsyOn(n)) return true;
    return false;
}

void Eye::ResetEyes() {
    if (isRightEye) {
        if (Eye* left = leftEyeBeside(*this)) left->ResetEyes();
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
