// TouchDrag: a finger moves this object across its parent camera's view.
//
// Put it on an object whose parent carries the Camera it is seen through (an examination tool
// held in front of the camera). Each frame, after the gesture layer (Gestures) has turned the
// frame's pointer events into fingers, update():
//   - grabs the object with a finger that went down in this frame on one of the object's own
//     colliders (or its children's), or within touchSlop reference pixels of the object's
//     origin on the screen, while no other finger holds it;
//   - moves the object with that finger and no other: its local x and y follow the finger so that
//     the point first touched stays under the finger, at an unchanged local z (the distance in
//     front of the camera); limits on x or y are the owner's (the caller clamps afterwards);
//   - lets go when that finger lifts.
// No finger: nothing moves. Nothing here knows what the object is for; it never logs. Frame loop
// thread only.
#pragma once

#include "engine/object.hpp"

#include <optional>

namespace lv {

class Camera;

class TouchDrag : public Component {
  public:
    LV_COMPONENT(TouchDrag)
    float touchSlop = 60; // reference pixels of the gesture layer (about a fingertip)

    bool held() const { return finger_.has_value(); }
    void update() override;

  private:
    Camera* camera() const;
    bool touches(const Camera& cam, Vec2 screen) const;
    // The point of the parent's space at local depth `z` seen at `screen`.
    std::optional<Vec3> pointAtDepth(const Camera& cam, Vec2 screen, float z) const;
    std::optional<int> finger_;
    Vec2 grip_; // local x, y of the object minus those of the point under the finger
};

} // namespace lv
