#include "app/plane_movement.hpp"

#include "engine/world.hpp"

namespace app {

void PlaneMovement::update() {
    const lv::World& w = world();
    lv::GameObject& self = gameObject();
    float z;
    if (w.input.axis("Mouse ScrollWheel") > 0) {
        z = self.position().z + w.clock.deltaTime * speed;
    } else if (w.input.axis("Mouse ScrollWheel") < 0) {
        z = self.position().z - w.clock.deltaTime * speed;
    } else {
        return;
    }
    if (z < minZ)
        z = minZ;
    else if (z > maxZ)
        z = maxZ;
    self.setPosition({0, 0, z});
}

} // namespace app
