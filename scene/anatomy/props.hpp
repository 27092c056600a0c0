// The examination tools, the backdrop and the light groups.
//
// Tools are built under a parent (the main camera when the controller spawns them) in the
// parent's frame, pointing along its +z (towards the face from the camera):
// - makeFlashlight: a pen torch named "Flashlight" whose origin is the lamp at its tip (the
//   point the pupils measure their distance to). Children: "Body" (barrel, clip, head, lens),
//   "Beam" (an additive cone of light) and "Spot Light" (an lv::Light spot along +z); a capsule
//   collider on the root covers the torch for touch.
// - makePaddle: an occluder paddle named "Paddle", its origin at the middle of the blade,
//   with a handle below it and a box collider on the root.
// kFlashlightStartingPos and kPaddleStartingPos are the suggested camera-relative positions.
//
// Light groups (makeLightGroups): children of the light root named "Default" (soft key, fill and
// rim), "Muscle View" (bright, clinical) and "Pupils" (a dim room, so that the flashlight's spot
// matters), each holding lv::Light objects with unique names. Directional lights shine along
// their object's forward axis.
#pragma once

#include "engine/render_data.hpp"

#include <memory>

namespace lv {
class World;
}

namespace scene::anatomy {

inline constexpr lv::Vec3 kFlashlightStartingPos{0.f, -0.55f, 7.8f};
inline constexpr lv::Vec3 kPaddleStartingPos{0.f, -0.1f, 8.4f};

lv::GameObject* makeFlashlight(lv::World& world, lv::GameObject* parent);
lv::GameObject* makePaddle(lv::World& world, lv::GameObject* parent);

// The "backdrop" material of the "Gradient" object: a calm clinical blue-grey.
std::shared_ptr<lv::Material> makeGradientMaterial();

void makeLightGroups(lv::GameObject& lightRoot);

} // namespace scene::anatomy
