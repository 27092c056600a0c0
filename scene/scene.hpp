// Builds the simulator's whole scene in a World: the object tree with its exact names, tags and
// layers, the anatomy, the interface, templates, light groups, and the bindings of touch events
// and controls to the components' operations. Afterwards the caller runs world.awakePending()
// (the creation step of every component) and then steps frames.
#pragma once

#include "engine/render_data.hpp"

namespace lv {
class World;
}

namespace scene {

void buildScene(lv::World& world);

// What the regular view's first frame draws with (the "Default" light group, the head's and the
// eyes' materials), for a shell whose renderer makes those programs while the scene is built.
lv::FirstFrameLook firstFrameLook();

} // namespace scene
