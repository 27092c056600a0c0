// The content of each eye's settings panel below "Canvas/Lerp Targets": per muscle a contraction
// slider ([-1, 1]) and a strength slider ([0, 1]), the palsy toggles with the raise-eyelid toggle
// beside their container, and the pupil-reflex toggles. Layout (rectangles, labels) is added to
// these objects separately; the names and the tree are what the eyes rely on.
#pragma once

#include "app/eye.hpp"

#include <string>

namespace scene {

struct EyePanel {
    lv::GameObject* root = nullptr;
    app::MuscleObjectPair contractionSliders; // the six eye-moving muscles, in enumeration order
    app::MuscleObjectPair strengthSliders;
    lv::GameObject* cranialNerveParent = nullptr; // "Palsies/Palsy Toggles"
    lv::GameObject* raiseEyelidToggle = nullptr;  // "Palsies/Raise Eyelid Toggle", hidden at start
    lv::GameObject* pupilNerveParent = nullptr;   // "Pupil Reflexes/Pupil Toggles"
    // "Deviations/...": the model switch, the readout switches (the same settings on both
    // panels) and this eye's choice as the fixing eye.
    lv::Toggle* clinicalToggle = nullptr;
    lv::Toggle* readoutToggle = nullptr;
    lv::Toggle* fixesToggle = nullptr;
    lv::Toggle* hirschbergToggle = nullptr; // the corneal reflex reading, the same on both panels
};

// Builds the panel named `name` ("Right Eye Panel", "Left Eye Panel") under `lerpTargets`.
EyePanel buildEyePanel(lv::GameObject& lerpTargets, const std::string& name);

// Hands the panel's controls to the eye (its slider maps and toggle containers).
void wireEyePanel(app::Eye& eye, const EyePanel& panel);

} // namespace scene
