// Sections: the library | applying a case through the controls | reading a case back.
#include "app/cases.hpp"

#include "engine/ui/controls.hpp"
#include "engine/world.hpp"

#include <algorithm>
#include <cmath>

namespace app {

namespace {

using N = cranialNerves;
using FC = MotilityModel::fixingChoices;

constexpr MuscleStrengths kFull{1, 1, 1, 1, 1, 1};

constexpr CaseState patient(PalsySet right, PalsySet left, MuscleStrengths rs = kFull, MuscleStrengths ls = kFull) {
    CaseState s;
    s.right = {right, rs};
    s.left = {left, ls};
    return s;
}

constexpr MuscleStrengths weakened(eyeMuscles m, float strength) {
    MuscleStrengths s = kFull;
    s[std::size_t(m)] = strength;
    return s;
}

// Each description names what the model shows and the examination brings out, checked against
// the model's nine positions by the integration tests and against the clinical texts:
// - abducens: esotropia larger on gaze to the palsied side, abduction deficit (Medscape, "Abducens
//   nerve palsy: clinical presentation", 2021);
// - trochlear: hypertropia worse on contralateral down-gaze and ipsilateral head tilt, relative
//   excyclotropia (AAO BCSC, "Fourth nerve palsy"; Wills Eye Manual 10.7); unilateral torsion
//   usually 5 degrees or less, bilateral over 10 (Cybersight, "Quiz: head trauma"), the right eye
//   higher in left gaze and the left eye in right gaze (Mitchell & Parks, Ophthalmology 1982);
// - oculomotor: eye down and out, ptosis, pupil dilated or spared (Wills Eye Manual 10.5; Prasad &
//   Volpe, "Paralytic strabismus", 2010);
// - inferior rectus weakness after a floor fracture: hypertropia in the primary position, larger
//   in down-gaze, smallest in up-gaze (case report, KoreaMed Synapse 1024666);
// - medial rectus weakness: exotropia largest in the muscle's field of action, adduction.
// The model fixes with the eye the preset leaves healthy (or the right one), so bilateral cases
// show one eye's deviation at a time: the eye that does not fix carries it.
constexpr CasePreset kPresets[] = {
    {"healthy", "Healthy eyes",
     "The eyes are aligned in every direction of gaze; lids and pupils are normal.",
     patient(0, 0)},
    {"right-abducens", "Right abducens palsy (CN VI)",
     "The right eye turns in, more on looking right, and cannot abduct past the midline.",
     patient(palsyBit(N::CNVI), 0)},
    {"left-abducens", "Left abducens palsy (CN VI)",
     "The left eye turns in, more on looking left, and cannot abduct past the midline.",
     patient(0, palsyBit(N::CNVI))},
    {"right-trochlear", "Right trochlear palsy (CN IV)",
     "The right eye is higher and extorted, more on looking down and left and on tilting the head right.",
     patient(palsyBit(N::CNIV), 0)},
    {"left-trochlear", "Left trochlear palsy (CN IV)",
     "The left eye is higher and extorted, more on looking down and right and on tilting the head left.",
     patient(0, palsyBit(N::CNIV))},
    {"bilateral-trochlear", "Bilateral trochlear palsy (CN IV)",
     "The eyes are extorted by more than 10 degrees, twice as much as with one palsy; the eye that does not fix lies lower, most on looking to its own side.",
     patient(palsyBit(N::CNIV), palsyBit(N::CNIV))},
    {"right-oculomotor-pupil", "Right CN III palsy, pupil involved",
     "The right eye lies down and out and cannot adduct or elevate; the lid droops and the pupil is wide.",
     patient(palsyBit(N::CNIIIFullPup), 0)},
    {"left-oculomotor-spared", "Left CN III palsy, pupil spared",
     "The left eye lies down and out and cannot adduct or elevate; the lid droops, the pupil is normal.",
     patient(0, palsyBit(N::CNIIIFullNoPup))},
    {"right-oculomotor-partial", "Right partial CN III palsy",
     "The right eye drifts out and down and adducts and elevates only partly; the pupil is normal.",
     patient(palsyBit(N::CNIIIPartialNoPup), 0)},
    {"left-oculomotor-partial-pupil", "Left partial CN III, pupil involved",
     "The left eye drifts out and down and adducts and elevates only partly; the pupil is wide.",
     patient(0, palsyBit(N::CNIIIPartialPup))},
    {"bilateral-abducens", "Bilateral abducens palsy (CN VI)",
     "Both eyes turn in strongly, and neither eye abducts past the midline on looking to its side.",
     patient(palsyBit(N::CNVI), palsyBit(N::CNVI))},
    {"right-cavernous-sinus", "Right CN III, IV and VI palsy",
     "Every muscle of the right eye is paralysed: it hardly moves, the lid droops and the pupil is wide.",
     patient(palsyBit(N::CNIIIFullPup) | palsyBit(N::CNIV) | palsyBit(N::CNVI), 0)},
    {"right-inferior-rectus", "Right inferior rectus weakness",
     "The right eye is higher, most on looking down and right, where that muscle acts, and least on looking up.",
     patient(0, 0, weakened(eyeMuscles::InferiorRectus, 0.2f))},
    {"left-medial-rectus", "Left medial rectus weakness",
     "The left eye turns out, most on looking right, where that muscle acts, and least on looking left.",
     patient(0, 0, kFull, weakened(eyeMuscles::MedialRectus, 0.2f))},
};

lv::Toggle* toggleIn(lv::GameObject* container, std::string_view name) {
    if (!container) return nullptr;
    lv::GameObject* o = container->findChild(name);
    return o ? o->getComponent<lv::Toggle>() : nullptr;
}

lv::Slider* strengthSlider(Eye& eye, eyeMuscles m) {
    lv::GameObject* const* o = eye.strengthSliders.find(m);
    return o && *o ? (*o)->getComponent<lv::Slider>() : nullptr;
}

void applyEye(const EyeCase& c, Eye& eye) {
    // Off first, so that the palsies switched on below find no stale partner.
    if (eye.pupilNerveParent)
        for (auto& child : eye.pupilNerveParent->children())
            if (auto* t = child->getComponent<lv::Toggle>()) t->setIsOn(false);
    for (cranialNerves n : kCasePalsies)
        if (!hasPalsy(c.palsies, n))
            if (lv::Toggle* t = toggleIn(eye.cranialNerveParent, toString(n))) t->setIsOn(false);
    for (cranialNerves n : kCasePalsies) {
        if (!hasPalsy(c.palsies, n)) continue;
        if (lv::Toggle* t = toggleIn(eye.cranialNerveParent, toString(n)))
            t->setIsOn(true);
        else
            eye.world().log.fault("Cases", eye.gameObject().path() + " has no palsy toggle " + std::string(toString(n)));
    }
    for (std::size_t i = 0; i < c.strengths.size(); ++i) {
        const auto m = eyeMuscles(i);
        if (heldByPalsy(eye, c.palsies, m)) continue;
        const float s = std::clamp(c.strengths[i], 0.f, 1.f);
        if (lv::Slider* slider = strengthSlider(eye, m))
            slider->setValue(s);
        else
            eye.SetMuscleStrength(m, s);
    }
}

EyeCase captureEye(const Eye& eye) {
    EyeCase c;
    for (cranialNerves n : kCasePalsies)
        if (eye.palsyOn(n)) c.palsies |= palsyBit(n);
    for (std::size_t i = 0; i < c.strengths.size(); ++i) {
        const auto m = eyeMuscles(i);
        c.strengths[i] = heldByPalsy(eye, c.palsies, m) ? 1.f : eye.GetMuscleStrength(m);
    }
    return c;
}

} // namespace

// ---- The library --------------------------------------------------------------------------------

std::span<const CasePreset> casePresets() {
    return kPresets;
}

const CasePreset* findCasePreset(std::string_view name) {
    for (const CasePreset& p : kPresets)
        if (p.name == name) return &p;
    return nullptr;
}

bool heldByPalsy(const Eye& eye, PalsySet palsies, eyeMuscles muscle) {
    for (cranialNerves n : kCasePalsies) {
        if (!hasPalsy(palsies, n)) continue;
        const auto* table = eye.nerveConditions.find(n);
        if (table && table->find(muscle)) return true;
    }
    return false;
}

const CasePreset* matchingPreset(const CaseState& state) {
    for (const CasePreset& p : kPresets) {
        const CaseState& s = p.state;
        if (s.right == state.right && s.left == state.left && s.fixing == state.fixing && s.model == state.model)
            return &p;
    }
    return nullptr;
}

// ---- Applying a case ----------------------------------------------------------------------------

bool applyCase(const CaseState& state, Eye& right, Eye& left, MotilityModel& model, GameManager* views,
               CaseParts parts) {
    applyEye(state.right, right);
    applyEye(state.left, left);
    model.SetModel(state.model);
    model.SetFixing(state.fixing);
    if (parts != CaseParts::WithView) return true;

    model.SetHeadTilt(std::clamp(state.headTilt, -MotilityModel::kMaxHeadRoll, MotilityModel::kMaxHeadRoll));
    if (!views || views->currentMode == state.view) return true;
    using Mode = GameManager::gameMode;
    if (views->currentMode != Mode::Regular) {
        views->ShowGUI();
        return false;
    }
    if (state.view == Mode::MuscleView) views->ChangeToMuscleView();
    if (state.view == Mode::Pupils) views->ChangeToFlashlightMode();
    // A request from anywhere but the settled, centred regular view is ignored by the controller.
    return views->guiExpanded;
}

// ---- Reading a case back ------------------------------------------------------------------------

CaseState captureCase(const Eye& right, const Eye& left, const MotilityModel& model, const GameManager* views) {
    CaseState s;
    s.right = captureEye(right);
    s.left = captureEye(left);
    s.fixing = model.fixingChoice();
    s.model = model.model();
    s.headTilt = model.headRoll();
    if (views) s.view = views->currentMode;
    return s;
}

} // namespace app
