// Cases: a patient as the app can show one, the library of named teaching cases, and the two
// operations that move a case between the app's controls and this plain description.
//
// What it does
// - CaseState is everything that makes a case: per eye the palsies switched on and the strengths
//   the user gave the muscles that no palsy holds, the fixing-eye choice, the motility model, and
//   the view (the app's view mode and the head's tilt). It carries a quiz flag that links use to
//   say that the case's answer stays hidden until the student has answered.
// - casePresets() is the fixed library: each preset has a stable name (used by the driver and
//   tests), an English title and description (keys of the text catalogues) and its CaseState.
// - applyCase writes a state through the app's own controls, as a user would set them: every palsy
//   and pupil-reflex toggle of both panels off, the case's palsy toggles on (their listeners
//   weaken the muscles, lock their sliders, droop the lid and widen the pupil), the strength
//   sliders of the muscles no palsy holds, then the model and the fixing eye. With
//   CaseParts::WithView the head tilt and the view mode follow too; a preset keeps the view.
// - captureCase reads the same state back from the controls. A strength that a palsy holds is
//   reported as 1 (the palsy says it), so a captured preset equals its definition.
//
// What it does not do
// - It shows nothing and stores nothing: the Cases panel (CaseLibrary), the link format
//   (case_link.hpp) and the driver build on it.
//
// Use
//   const CasePreset* p = findCasePreset("right-abducens");
//   applyCase(p->state, rightEye, leftEye, model, &manager);
//   CaseState now = captureCase(rightEye, leftEye, model, &manager);
//
// Frame loop thread only: the toggles' and sliders' listeners run inside these calls.
#pragma once

#include "app/eye.hpp"
#include "app/game_manager.hpp"
#include "app/motility_model.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace app {

// The palsy toggles of one eye that are on: bit n stands for cranialNerves n (CNIIIFullNoPup
// to CNVI; CNII is a pupil-reflex switch, not a palsy).
using PalsySet = std::uint8_t;
constexpr PalsySet palsyBit(cranialNerves n) {
    return PalsySet(1u << unsigned(n));
}
constexpr bool hasPalsy(PalsySet s, cranialNerves n) {
    return (s & palsyBit(n)) != 0;
}
// The nerves a palsy set may hold, in the panels' order.
constexpr cranialNerves kCasePalsies[] = {cranialNerves::CNIIIFullNoPup,  cranialNerves::CNIIIFullPup,
                                          cranialNerves::CNIIIPartialNoPup, cranialNerves::CNIIIPartialPup,
                                          cranialNerves::CNIV,            cranialNerves::CNVI};
constexpr PalsySet kAllCasePalsies = 0b111'1110;

struct EyeCase {
    PalsySet palsies = 0;
    // Strengths in [0, 1] of the six muscles in eyeMuscles order; a muscle that a palsy holds
    // reads 1 here and takes the palsy's strength.
    MuscleStrengths strengths{1, 1, 1, 1, 1, 1};
    bool operator==(const EyeCase&) const = default;
};

struct CaseState {
    EyeCase right, left;
    MotilityModel::fixingChoices fixing = MotilityModel::fixingChoices::Auto;
    MotilityModel::models model = MotilityModel::models::Clinical;
    GameManager::gameMode view = GameManager::gameMode::Regular;
    float headTilt = 0; // degrees towards the patient's right shoulder, within [-60, 60]
    bool quiz = false;  // the answer stays hidden until the student answers
    bool operator==(const CaseState&) const = default;
};

struct CasePreset {
    std::string_view name;        // stable, lower case with hyphens: "right-abducens"
    std::string_view title;       // English; the catalogues translate it
    std::string_view description; // English, the findings the model shows; translated likewise
    CaseState state;
};

// The library, in the order the Cases panel lists it.
std::span<const CasePreset> casePresets();
const CasePreset* findCasePreset(std::string_view name);

// The muscles that a palsy of this set holds (their strength sliders are locked).
bool heldByPalsy(const Eye& eye, PalsySet palsies, eyeMuscles muscle);

enum class CaseParts { PatientOnly, WithView };

// Writes the state through the controls (see the contract above). `views` may be null: the view
// mode is then left alone. A view change is requested only from the settled regular view; from
// any other view the request is a return to the regular view first, and the wanted view is
// reported back (the caller may ask again once the regular view has settled).
// Returns false when the view mode could not be reached at once.
bool applyCase(const CaseState& state, Eye& right, Eye& left, MotilityModel& model, GameManager* views,
               CaseParts parts = CaseParts::PatientOnly);
CaseState captureCase(const Eye& right, const Eye& left, const MotilityModel& model, const GameManager* views);

// The preset whose patient (palsies, strengths, fixing choice, model) this state shows, if any.
const CasePreset* matchingPreset(const CaseState& state);

} // namespace app
