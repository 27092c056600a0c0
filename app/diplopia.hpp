// Diplopia: where a patient whose eyes are out of line sees the two images of one target.
//
// What it does
// - diplopiaOf takes both eyes' deviations from where healthy eyes would be (deviationOf, with
//   its signs: horizontal positive for an esodeviation, vertical positive when the eye is higher,
//   torsion positive for excyclotorsion), which eye fixes, the target's direction and a prism
//   held before either eye, and returns each eye's image in the patient's field of view.
// - Projection, with normal retinal correspondence: the fixing eye sees the target where it is
//   (the true image); the other eye's fovea shares the fixing eye's visual direction, so the
//   target, falling off its fovea by the eyes' relative deviation, is seen displaced the opposite
//   way (the false image). An esodeviation gives uncrossed (homonymous) diplopia, the false
//   image on the side of its own eye; an exodeviation crossed (heteronymous) diplopia; the
//   higher eye sees the lower image. An eye's cyclotorsion tilts its image the other way: an
//   excyclotorted eye sees a horizontal line incyclotorted.
// - A prism deflects its eye's image towards its apex by its power: base out before the right
//   eye moves the right eye's image to the patient's left, base up moves it down. Before the
//   fixing eye it moves the false image the other way relative to the true one (the fixing eye
//   takes up fixation through the prism).
// - The true image stands upright where the target is; the false image is placed and tilted by the
//   eyes' relative deviation, so a torsion that both eyes share (the false torsion of oblique
//   gaze) tilts neither.
// - The images fuse into one when they lie less than kFusionPD apart on both axes and their tilts
//   differ by less than kFusionTilt degrees (sensory cyclofusion holds a few degrees).
//
// What it does not do
// - It keeps no state and reads no scene: callers measure the deviations (MotilityModel) and
//   say where a prism is.
//
// Field coordinates: degrees as the patient sees them, x positive towards the patient's right, y
// positive upwards; tilt in degrees, positive counter-clockwise as the patient sees it (the
// image's right end up).
#pragma once

#include "app/ocular_motility.hpp"

#include <optional>

namespace app {

struct PrismBefore {
    enum class Base { In, Out, Up, Down };
    bool rightEye = true;
    float pd = 0; // prism dioptres
    Base base = Base::Out;
};

struct DiplopiaImage {
    float x = 0, y = 0; // degrees in the patient's field
    float tilt = 0;     // degrees, counter-clockwise as the patient sees it
};

struct Diplopia {
    DiplopiaImage right, left; // the images the right and the left eye see
    FixingEye fixing = FixingEye::Right;
    bool single = true; // the images fuse: one image, where the fixing eye sees it
    // The false image from the true one, in prism dioptres (x towards the patient's right, y up)
    // and degrees of tilt.
    float horizontalPD = 0, verticalPD = 0, tiltDifference = 0;
    // Uncrossed: each eye's image on its own side. Crossed: the right eye's image on the left.
    enum class Horizontal { None, Uncrossed, Crossed } horizontal = Horizontal::None;
};

inline constexpr float kFusionPD = 1.f;
inline constexpr float kFusionTilt = 3.f;

Diplopia diplopiaOf(const Deviation& right, const Deviation& left, FixingEye fixing, float targetYaw,
                    float targetUp, const std::optional<PrismBefore>& prism = std::nullopt);

} // namespace app
