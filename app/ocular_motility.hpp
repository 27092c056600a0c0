// Ocular motility: the mechanical range of an eye, and the clinical model of binocular alignment.
//
// What it does
// - Describes an eye's orientation relative to the head in the eye's own terms (EyePose:
//   abduction, elevation, extorsion, in degrees) and converts it to and from the engine's world
//   rotation of the eyeball (the head looks along +z, +x is the patient's right).
// - Keeps a line of sight within the orbit's mechanical range (clampToMechanicalRange), for both
//   the seed model (Eye::RotateEye) and the clinical one.
// - The clinical model (solveBinocular): every muscle is a spring whose pull and stiffness grow
//   with its innervation, scaled by its strength, working against the passive elasticity of the
//   muscles and the orbit. Each muscle pair gets a tonic innervation plus a reciprocal gaze
//   command (Sherrington); the two eyes get the innervation that a healthy pair of eyes would
//   get for one common command, and the command is the one that puts the fixing eye on the
//   target (Hering). The eyes counter-roll against a head roll (utricular torsion reflex). The
//   vertical recti pull in a plane 23 degrees temporal of the line of sight, the obliques 51
//   degrees nasal, so their vertical and torsional actions change with the horizontal position.
//
// What it does not do
// - It touches no scene object and keeps no state: callers pass strengths, the fixing eye, the
//   gaze target and the head roll, and get both eyes' poses back. Eye turns a pose into the
//   eyeball's rotation; the driver and the readout report the deviations.
//
// Use
//   BinocularInput in{.right = strengths, .left = strengths, .fixing = Eye::Right,
//                     .gazeYaw = 25, .gazeUp = 0, .headRoll = 0};
//   BinocularResult r = solveBinocular(in);
//   lv::Quat q = poseRotation(r.right, true);
//   Deviation d = deviationOf(r, /*ofRightEye=*/false);
//
// Sign conventions: yaw is positive towards the patient's right, up is positive upwards, a head
// roll is positive towards the patient's right shoulder. Abduction is positive temporally (the
// right eye's abduction is a turn to the patient's right), extorsion positive when the top of the
// cornea turns temporally.
#pragma once

#include "engine/math.hpp"

#include <array>

namespace app {

// Muscle planes of the vertical recti (temporal) and obliques (nasal) from the line of sight in
// the primary position, degrees. The scene's muscle reference objects are turned by these.
constexpr float kVerticalRectiPlane = 23.f;
constexpr float kObliquePlane = 51.f;

// The orbit's mechanical range of the line of sight from straight ahead, degrees. Oblique
// directions are bounded by the ellipse through these four extremes.
struct MechanicalRange {
    static constexpr float abduction = 50.f;
    static constexpr float adduction = 50.f;
    static constexpr float elevation = 45.f;
    static constexpr float depression = 55.f;
};

struct EyePose {
    float abduction = 0; // degrees, temporal positive
    float elevation = 0; // degrees, up positive
    float extorsion = 0; // degrees, top of the cornea temporal positive
    bool operator==(const EyePose&) const = default;
};

// The pose of an eye whose world rotation is q (Fick angles: a turn about the vertical axis
// after one about the horizontal axis, after a roll about the line of sight).
EyePose poseOf(lv::Quat q, bool rightEye);
lv::Quat poseRotation(EyePose pose, bool rightEye);
// The pose with its line of sight moved, along the line to straight ahead, onto the edge of the
// mechanical range when it lies beyond; torsion unchanged.
EyePose clampToMechanicalRange(EyePose pose);
bool withinMechanicalRange(EyePose pose, float toleranceDegrees = 0.01f);
// The rotation q with its line of sight kept within the mechanical range.
lv::Quat clampRotationToMechanicalRange(lv::Quat q, bool rightEye);

// Strengths in [0, 1] of MedialRectus, LateralRectus, SuperiorRectus, InferiorRectus,
// SuperiorOblique, InferiorOblique (the order of eyeMuscles).
using MuscleStrengths = std::array<float, 6>;
// Innervation in [0, 1] of the same six muscles.
using Innervation = std::array<float, 6>;

enum class FixingEye { Right, Left };

// The eye that fixes when nobody chooses: the one whose six muscles are all at full strength;
// when both or neither are, the one with the larger sum of strengths, the right eye on a tie.
FixingEye defaultFixingEye(const MuscleStrengths& right, const MuscleStrengths& left);

// The fixed figures of the model. Forces are in units of a healthy muscle's pull at full
// innervation, stiffnesses per degree of rotation.
struct PlantParameters {
    float tonic = 0.35f;             // innervation of every muscle in the primary position
    float activeStiffness = 0.0125f; // per unit innervation
    float passiveStiffness = 0.004f; // each muscle, relaxed
    float orbitStiffness = 0.004f;   // horizontal and vertical, orbital tissues
    float torsionStiffness = 0.03f;  // about the line of sight, orbital tissues
    float verticalRectiScale = 0.8f; // pull of the vertical recti relative to the horizontal ones
    float obliqueScale = 0.6f;       // pull of the obliques relative to the horizontal recti
    float planeFollow = 0.5f;        // how far the muscle planes turn against the eye (1: fixed in the orbit)
    float counterRollGain = 0.2f;    // ocular counter-roll per degree of a small head roll
    float counterRollLimit = 8.f;    // degrees: the counter-roll levels off towards this
};

// Where one eye settles with this innervation and these strengths, within its mechanical range.
EyePose plantPose(const Innervation& n, const MuscleStrengths& s, const PlantParameters& p = {});
// The innervation that puts a healthy eye at `pose`.
Innervation healthyInnervation(EyePose pose, const PlantParameters& p = {});

struct BinocularInput {
    MuscleStrengths right{1, 1, 1, 1, 1, 1};
    MuscleStrengths left{1, 1, 1, 1, 1, 1};
    FixingEye fixing = FixingEye::Right;
    float gazeYaw = 0;  // degrees, towards the patient's right
    float gazeUp = 0;   // degrees, upwards
    float headRoll = 0; // degrees, towards the patient's right shoulder
    // What a prism before each eye asks of it to see the target: the line of sight moved towards
    // the prism's apex by the prism's angle (abduction and elevation in the eye's own terms,
    // degrees; prismShift). Only the fixing eye's counts: it aims through its prism, and the
    // other eye follows by the shared innervation.
    EyePose rightPrism{}, leftPrism{};
    bool operator==(const BinocularInput&) const = default;
};

struct BinocularResult {
    EyePose right, left;             // where the eyes settle
    EyePose rightTarget, leftTarget; // where healthy eyes would be: on the target, counter-rolled
    Innervation rightInnervation{}, leftInnervation{};
    FixingEye fixing = FixingEye::Right;
    bool fixingOnTarget = true; // the fixing eye reached its target within 0.05 degrees
};

BinocularResult solveBinocular(const BinocularInput& in, const PlantParameters& p = {});

// An eye's deviation from where a healthy eye would be: horizontal positive for an
// esodeviation, vertical positive when the eye is higher, torsion positive for excyclotorsion.
// Prism dioptres are 100 x tan of the angle.
struct Deviation {
    float horizontal = 0, vertical = 0, torsion = 0; // degrees
    float horizontalPD = 0, verticalPD = 0;
};
Deviation deviationOf(EyePose pose, EyePose target);
float prismDioptres(float degrees);

// A prism before an eye, of `dioptres` prism dioptres with its base in (nasal), out (temporal),
// up or down: an object seen through it appears displaced towards the apex by atan(PD / 100), so
// an eye fixing through it turns that way. The line-of-sight shift in the eye's own terms.
enum class PrismBase { In, Out, Up, Down };
EyePose prismShift(float dioptres, PrismBase base);

// The ocular counter-roll for a head roll, degrees (same sign convention as the head roll,
// opposite in direction): gain x roll for small rolls, levelling off towards the limit.
float counterRoll(float headRoll, const PlantParameters& p = {});
// The target pose of a healthy eye for a gaze and head roll (line of sight on the target,
// counter-rolled).
EyePose targetPose(float gazeYaw, float gazeUp, float headRoll, bool rightEye, const PlantParameters& p = {});

} // namespace app
