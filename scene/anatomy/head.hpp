// The head: a calm adult face sculpted as a signed distance field (cranium, forehead, brow
// ridges, eye mounds with open sockets, nose, cheeks, lips, chin, jaw, ears, neck, shoulders),
// with short neat hair and a crew-neck top as parts of their own, each meshed and simplified
// ahead of time (head_bake.hpp).
//
// Units and placement follow the rig: 1 unit = 10 cm, the eyes at y = 0 with their centres at
// x = +-kEyeCentreX, z = 0; the face looks along +z. The head is about 2.2 units from chin to
// crown. The sockets are open: each is a hollow of radius kSocketRadius around the eye centre
// with an almond opening in the skin; the eyeball and the lids sit inside it.
//
// The meshes carry vertex colours (skinColor, hairColor, topColor) and one sub-mesh each; at
// start-up they are decoded from the baked data in a few milliseconds.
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
// The whole body's skin, eyes closed and not cut away under the clothing.
float bodyDistance(lv::Vec3 p);
// The hair: a cap over the scalp, thinning out at the hairline.
float hairDistance(lv::Vec3 p);
// The top: a knit shell over the chest and shoulders with a ribbed crew neckline.
float topDistance(lv::Vec3 p);
// Heights of the hairline and of the top's neckline above or below a point of the head.
float hairlineHeight(lv::Vec3 p);
float necklineHeight(lv::Vec3 p);

// The almond opening of a socket in the eye's own frame (x lateral, y up, metres of the rig):
// negative inside the opening.
float socketOpening(float lateral, float up);

struct HeadMeshStats {
    size_t evaluations = 0; // distance evaluations spent
};
std::shared_ptr<lv::Mesh> makeHeadMesh(HeadMeshStats* stats = nullptr);
std::shared_ptr<lv::Mesh> makeHairMesh();
std::shared_ptr<lv::Mesh> makeTopMesh();

// Vertex colours of the hair and the top.
lv::Color hairColor(lv::Vec3 p);
lv::Color topColor(lv::Vec3 p);

// The hair's material (dark, a soft sheen) and the top's (a matt knit in a muted colour).
std::shared_ptr<lv::Material> makeHairMaterial();
std::shared_ptr<lv::Material> makeTopMaterial();

} // namespace scene::anatomy
