// The interface below "Canvas", the controller's object: the backdrop, the regular interface that
// slides and expands ("Lerp Targets" with its bars, buttons and both eye panels), the pupil and
// muscle view panels, and the credits; then the bindings of gestures and controls to the
// controller's and the eyes' operations.
//
// Tree (names exact; the controller finds them at start-up):
//   Canvas                      Canvas, EventSystem + PointerQueryModule, Gestures, GameManager
//     Gradient                  lv::Backdrop, stretched, scale (2.4, 1, 1)
//     Lerp Targets              stretched; slides sideways, expands
//       Default Panel           fading group
//         Bottom Elements       bar at the bottom (fading group): Muscle View, Pupil View, Blink, Reset
//         Right Eye Button, Left Eye Button, Recenter Button, Right Back Arrow, Left Back Arrow
//       Top Elements            bar at the top (fading group): title, Feedback, Credits
//       Back Button             shown while a mode view is up (positioned for the 1.7 expansion)
//       Right Eye Panel, Left Eye Panel   (scene/eye_panels.cpp)
//     Pupil Settings            the pupil view's tool bar, out of view at scale 1.7
//     Muscle View Panel         hidden; Joystick/Joystick Control
//     Credits Panel             fading group, transparent and inert until opened
#pragma once

namespace lv {
class GameObject;
}
namespace app {
class Eye;
class GameManager;
} // namespace app

namespace scene {

// Builds everything below `canvas` and binds it; the eye panels are wired to their eyes.
void buildInterface(lv::GameObject& canvas, app::GameManager& manager, app::Eye& rightEye, app::Eye& leftEye);

} // namespace scene
