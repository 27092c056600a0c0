// The eyes' presentation in the scene: the toast template and the toast manager, the wink's
// review effects, and the bindings of the blink button and the raise-eyelid toggles.
//
// It checks, and does not make, the links that the dressing made and buildScene set: each eye's
// eyelid, eyeRenderer and pupilPositionRef and GameManager.head; a missing one, or a missing
// "Blink" button, is a start-up error (std::logic_error) that names the object it belongs to.
//
// Tree it makes (names exact):
//   .../eyeball_right_j/Good PS, Bad PS          ParticleSystem: the wink's reactions (right eye only)
//   Canvas/Toast Manager                         ToastManager (template "Toast", message at "Message")
// and it binds "Blink" below Canvas (the blink button's image: a click reaches the right eye's
// ToggleBlinking).
// Template "Toast": a dark rounded pill above the bottom bar with a white text child "Message";
// RectTransform and FadingGroup on its root; it never catches touches.
#pragma once

namespace lv {
class World;
}

namespace scene {

// Run after the head, both eyes, the controller and the interface are built.
void buildPresentation(lv::World& world);

} // namespace scene
