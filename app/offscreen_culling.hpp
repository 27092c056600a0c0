// OffscreenCulling: keeps interface panels that lie wholly off the screen inactive, so that the
// interface walks (drawing, hit tests) skip them. Every late step it activates each target whose
// screen rectangle overlaps the screen and deactivates the others.
//
// Contract
// - Sits on an object that stays active (the panels' parent); targets come with the scene.
// - An inactive panel keeps working as data: its sliders and toggles still take values from code
//   and raise their change events, so the eyes' listeners are unaffected. It only stops being
//   drawn and touched, which it could not be while off the screen anyway.
// - A panel moved into view by a routine at the end of frame N is active from frame N + 1, the
//   first frame drawn with it in view.
#pragma once

#include "engine/object.hpp"

#include <vector>

namespace app {

class OffscreenCulling : public lv::Component {
  public:
    LV_COMPONENT(OffscreenCulling)
    std::vector<lv::GameObject*> targets;
    void lateUpdate() override;
};

} // namespace app
