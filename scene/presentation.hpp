// The eyes' presentation in the scene: the toast template and the toast manager, the upper lids,
// the regular-view eyeball renderers with the pupil references, the wink's review effects, the
// head's renderer link for breathing, and the bindings of the blink button and the raise-eyelid
// toggles.
//
// Tree (names exact; made only where the scene does not have them yet, so that the anatomy and
// the interface layout can provide their own):
//   Head Root/Head                               SkinnedMeshRenderer (GameManager.head)
//   Head Root/Regular Eyes/Right Upper Lid       the right eye's eyelid, pivot at the eye's centre
//   Head Root/Regular Eyes/Left Upper Lid
//   Head Root/Regular Eyes/Right Eyeball Model   SkinnedMeshRenderer bound to the eye's joint;
//   Head Root/Regular Eyes/Left Eyeball Model      blend shape 0 = pupil, 40 at start
//   .../eyeball_right_j/right pupil position     pupilPositionRef, on the front of the eyeball
//   .../eyeball_right_j/Good PS, Bad PS          ParticleSystem: the wink's reactions (right eye only)
//   Canvas/Toast Manager                         ToastManager (template "Toast", message at "Message")
//   "Blink" below Canvas                         the blink button's image; a click reaches the right
//                                                eye's ToggleBlinking. Made under "Lerp Targets" when
//                                                the interface has none.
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
