// The head: a calm adult face sculpted as a signed distance field (cranium, forehead, brow
// ridges, eye mounds with open sockets, nose, cheeks, lips, chin, jaw, ears, neck) and meshed
// with surface nets on a grid that is fine over the face and coarser towards the back.
//
// Units and placement follow the rig: 1 unit = 10 cm, the eyes at y = 0 with their centres at
// x = +-kEyeCentreX, z = 0; the face looks along +z. The head is about 2.2 units from chin to
// crown. The sockets are open: each is a hollow of radius kSocketRadius around the eye centre
// with an almond opening in the skin; the eyeball and the lids sit inside it.
//
// The mesh carries warm skin vertex colours (skinColor) and one sub-mesh; it is built at
// start-up in a few tens of milliseconds.
#pragma once

#include "engine/render_data.hpp"

#include <memory>

namespace scene::anatomy {

inline constexpr float kEyeCentreX = 0.315f;
inline constexpr float kSocketRadius = 0.15f;

// Signed distance to the skin (negative inside the head).
float headDistance(lv::Vec3 p);
// The same skin with the eyes closed: the sockets' openings are covered by the lid surface.
float closedSkinDistance(lv::Vec3 p);

// The almond opening of a socket in the eye's own frame (x lateral, y up, metres of the rig):
// negative inside the opening.
float socketOpening(float lateral, float up);

struct HeadMeshStats {
    size_t evaluations = 0; // distance evaluations spent
};
std::shared_ptr<lv::Mesh> makeHeadMesh(HeadMeshStats* stats = nullptr);

} // namespace scene::anatomy
