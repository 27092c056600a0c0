// The credits' content below "Canvas/Credits Panel/Scroll View": the rolling text and the
// AutoScrollView (with the fading group it fades) on the scroll view.
#pragma once

namespace lv {
class GameObject;
}

namespace scene {

// Fills the credits panel that the interface built under `canvas`; logs and does nothing when
// the panel's scroll view is missing.
void fillCredits(lv::GameObject& canvas);

} // namespace scene
