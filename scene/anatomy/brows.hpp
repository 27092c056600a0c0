// The eyebrows: a thin ribbon over each brow ridge, laid on the skin a hair's breadth above it,
// textured with short tapered hair strokes on a transparent ground. The hairs at the inner end
// are denser and darker and rise upwards; along the body of the brow they turn to lie towards
// the temple, and the tail thins out to a point.
//
// The mesh is in the head's space (both brows, mirror images); one sub-mesh, drawn with
// makeBrowMaterial() (lit, alpha blended, render queue 2600 so that it follows the skin).
#pragma once

#include "engine/render_data.hpp"

#include <memory>

namespace scene::anatomy {

// The brow's centre line in front view, from the inner end (s = 0) to the tail (s = 1), for
// the patient's right brow (x > 0).
lv::Vec2 browCentre(float s);

std::shared_ptr<lv::Mesh> makeBrowMesh();
std::shared_ptr<lv::Texture> makeBrowTexture();
std::shared_ptr<lv::Material> makeBrowMaterial();

} // namespace scene::anatomy
