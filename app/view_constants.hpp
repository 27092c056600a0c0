// Values that the components and the scene's build must agree on, one definition each.
//
// Pupil sizes are weights of blend shape 0 of an eyeball renderer (0 smallest, 100 widest).
// Interface scales are local scales of the named interface objects; widths are fractions of the
// parent rectangle's width.
#pragma once

namespace app {

inline constexpr float kRegularPupil = 40.f; // the regular view, no pupil-involving palsy
inline constexpr float kWidePupil = 80.f;    // the pupil view; a pupil-involving palsy; the reflex
                                             // at the edge of the torch's radius

inline constexpr float kExpandedScale = 1.7f;  // "Lerp Targets" while a mode view is up
inline constexpr float kPupilPanelOut = 1.7f;  // the pupil panel out of view
inline constexpr float kMusclePanelOut = 2.5f; // the muscle panel out of view
inline constexpr float kGradientWidth = 2.4f;  // the backdrop's x scale in every view
// An eye panel's width, of Lerp Targets' width: the interface shifts sideways by as much when a
// panel opens, so that the panel comes fully into view.
inline constexpr float kEyePanelWidth = 0.4f;

} // namespace app
