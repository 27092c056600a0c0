// ZoomGlide: the camera's slow glide towards the eyes once the muscle view has been reached.
//
// It lives beside the camera's PinchZoom and Animator. In the muscle view, while the zoom range is
// open ([minimum, maximum]) and the animator's "Stopped" parameter is false, the zoom eases from
// where the transition left it towards `goal` (clamped into the range), never outwards: each
// frame the remaining distance shrinks by the factor exp(-dt / timeConstant). A touch sets
// "Stopped" and holds the camera where it is; so does any other change of the zoom while it glides
// (a pinch or the scroll wheel): the glide then waits until the range closes again, as it does in
// the regular view, and starts anew when the next muscle view opens it.
#pragma once

#include "engine/object.hpp"

namespace app {

class ZoomGlide : public lv::Component {
  public:
    LV_COMPONENT(ZoomGlide)
    float goal = 4;            // zoom units (camera distance): both globes and their muscles in view
    float timeConstant = 1.2f; // seconds

    void update() override;

  private:
    bool heldByUser_ = false;
    bool gliding_ = false;
    float lastSet_ = 0;
};

} // namespace app
