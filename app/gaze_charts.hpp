// Gaze charts: the measurements of the examination views, by the motility model in use.
//
// - Nine positions: the non-fixing eye's deviation (ocular_motility.hpp's Deviation, prism
//   dioptres and degrees) in the nine diagnostic positions of gaze, targets at 25 degrees sideways
//   and 20 degrees up or down.
// - Hess chart: for each eye fixing, where the other eye's line of sight points (tangent-screen
//   degrees: x towards the patient's right, y up) for the central target, the inner field's eight
//   targets at 15 degrees and the outer field's eight at 30 (the corners and edge midpoints of the
//   two squares, clockwise from straight up as the patient sees them), with the area the outer
//   field encloses; the eye whose field is clearly smaller is marked as the palsied one.
// - The clinical model solves both eyes with Hering's law for the fixing eye; the seed model lets
//   each eye solve for the target by itself (the fixing eye then changes nothing).
// Nothing here moves an eye or touches the scene; every function reads the model and the eyes'
// strengths as they are now. Missing eyes give std::nullopt.
#pragma once

#include "app/ocular_motility.hpp"

#include <array>
#include <optional>

namespace app {

class MotilityModel;

struct GazeTarget {
    const char* name; // the driver's key: "primary", "right", "upLeft", ...
    float yaw, up;    // degrees: towards the patient's right, upwards
};

inline constexpr float kNineGazeYaw = 25, kNineGazeUp = 20;
// In the driver's order.
inline constexpr std::array<GazeTarget, 9> kNinePositions{{
    {"primary", 0, 0},
    {"right", kNineGazeYaw, 0},
    {"left", -kNineGazeYaw, 0},
    {"up", 0, kNineGazeUp},
    {"down", 0, -kNineGazeUp},
    {"upRight", kNineGazeYaw, kNineGazeUp},
    {"upLeft", -kNineGazeYaw, kNineGazeUp},
    {"downRight", kNineGazeYaw, -kNineGazeUp},
    {"downLeft", -kNineGazeYaw, -kNineGazeUp},
}};

// Both eyes' poses for a gaze with the given eye fixing, by the model in use.
struct EyePair {
    EyePose right, left;
};
std::optional<EyePair> posesFor(MotilityModel& m, float yaw, float up, FixingEye fixing);

struct NineGaze {
    FixingEye fixing = FixingEye::Right;
    std::array<Deviation, 9> deviations{}; // in the order of kNinePositions
};
std::optional<NineGaze> measureNineGaze(MotilityModel& m);

inline constexpr float kHessInner = 15, kHessOuter = 30;
struct HessField {
    FixingEye fixing = FixingEye::Right; // the plotted eye is the other one
    lv::Vec2 centre;
    std::array<lv::Vec2, 8> inner{}, outer{};
    float outerArea = 0; // square degrees
    bool smaller = false; // clearly smaller than the other eye's: the palsied eye
};
struct HessChart {
    HessField rightFixing, leftFixing;
};
// The targets of a field of `radius` degrees, in the order of HessField's points.
std::array<lv::Vec2, 8> hessTargets(float radius);
// The fields' areas must differ by more than this share for one to count as smaller.
inline constexpr float kHessSmallerShare = 0.03f;
std::optional<HessChart> measureHess(MotilityModel& m);

// Where a line of sight points, in tangent-screen degrees (x towards the patient's right, y up).
lv::Vec2 sightAngles(EyePose pose, bool rightEye);

} // namespace app
