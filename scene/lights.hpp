// The scene's light groups: the root "Lights" carries the LightLerper, and its children are the
// groups "Default" (the regular view), "Muscle View" and "Pupils", each holding its lights.
#pragma once

namespace lv {
class World;
}

namespace scene {

// Adds the root "Lights" with its groups; only "Default" stays lit once the LightLerper starts.
void buildLights(lv::World& world);

} // namespace scene
