// PlaneMovement: moves its own object along the world z axis by the scroll wheel.
//
// Every frame: a positive "Mouse ScrollWheel" axis moves the object by frame duration x speed
// towards +z, a negative one towards -z (only the sign counts); the new z is clamped to
// [minZ, maxZ] (minZ checked first) and the object is placed at (0, 0, z). No scroll, no move.
// The clamp expects minZ <= maxZ; the scene's values decide the travel.
#pragma once

#include "engine/object.hpp"

namespace app {

class PlaneMovement : public lv::Component {
  public:
    LV_COMPONENT(PlaneMovement)
    float speed = 1; // scene units per second
    float minZ = 1.75f;
    float maxZ = 0.5f;

    void update() override;
};

} // namespace app
