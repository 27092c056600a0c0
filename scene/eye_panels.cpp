#include "scene/eye_panels.hpp"

#include "engine/ui/controls.hpp"

namespace scene {

namespace {
using app::cranialNerves;
using app::eyeMuscles;

constexpr eyeMuscles kPanelMuscles[] = {eyeMuscles::MedialRectus,    eyeMuscles::LateralRectus,
                                        eyeMuscles::SuperiorRectus,  eyeMuscles::InferiorRectus,
                                        eyeMuscles::SuperiorOblique, eyeMuscles::InferiorOblique};
constexpr cranialNerves kPalsies[] = {cranialNerves::CNIIIFullNoPup,    cranialNerves::CNIIIFullPup,
                                      cranialNerves::CNIIIPartialNoPup, cranialNerves::CNIIIPartialPup,
                                      cranialNerves::CNIV,              cranialNerves::CNVI};
constexpr cranialNerves kPupilReflexes[] = {cranialNerves::CNII, cranialNerves::CNIIIPartialPup};

lv::GameObject* addSlider(lv::GameObject& parent, const char* name, float min, float max, float value) {
    lv::GameObject* obj = parent.createChild(name);
    obj->tag = "Eye Tracking Slider";
    auto* slider = obj->addComponent<lv::Slider>();
    slider->minValue = min;
    slider->maxValue = max;
    slider->setValueWithoutNotify(value);
    return obj;
}

lv::GameObject* addToggle(lv::GameObject& parent, std::string name) {
    lv::GameObject* obj = parent.createChild(std::move(name));
    obj->tag = "Eye Tracking Ignore";
    obj->addComponent<lv::Toggle>();
    return obj;
}
} // namespace

EyePanel buildEyePanel(lv::GameObject& lerpTargets, const std::string& name) {
    EyePanel p;
    p.root = lerpTargets.createChild(name);

    lv::GameObject* muscles = p.root->createChild("Muscles");
    std::vector<eyeMuscles> keys;
    std::vector<lv::GameObject*> contraction, strength;
    for (eyeMuscles m : kPanelMuscles) {
        lv::GameObject* row = muscles->createChild(std::string(app::toString(m)));
        keys.push_back(m);
        contraction.push_back(addSlider(*row, "Contraction Slider", -1.f, 1.f, 0.f));
        strength.push_back(addSlider(*row, "Strength Slider", 0.f, 1.f, 1.f));
    }
    p.contractionSliders.load(keys, contraction);
    p.strengthSliders.load(keys, strength);

    lv::GameObject* palsies = p.root->createChild("Palsies");
    p.cranialNerveParent = palsies->createChild("Palsy Toggles");
    for (cranialNerves n : kPalsies) addToggle(*p.cranialNerveParent, std::string(app::toString(n)));
    p.raiseEyelidToggle = addToggle(*palsies, "Raise Eyelid Toggle");
    p.raiseEyelidToggle->setActive(false);

    lv::GameObject* reflexes = p.root->createChild("Pupil Reflexes");
    p.pupilNerveParent = reflexes->createChild("Pupil Toggles");
    for (cranialNerves n : kPupilReflexes) addToggle(*p.pupilNerveParent, std::string(app::toString(n)));
    return p;
}

void wireEyePanel(app::Eye& eye, const EyePanel& panel) {
    eye.contractionSliders.load(panel.contractionSliders.keys(), panel.contractionSliders.values());
    eye.strengthSliders.load(panel.strengthSliders.keys(), panel.strengthSliders.values());
    eye.cranialNerveParent = panel.cranialNerveParent;
    eye.pupilNerveParent = panel.pupilNerveParent;
}

} // namespace scene
