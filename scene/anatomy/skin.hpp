// The skin's look, shared by the head and the lids so that they meet without a seam: a warm
// skin tone that varies with the position on the face (redder lips, slightly flushed cheeks,
// nose tip and ears, darker brows, pink inside the sockets), and the two skin materials.
#pragma once

#include "engine/render_data.hpp"

#include <memory>

namespace scene::anatomy {

// Vertex colour of the skin at a point of the head in the rig's head space.
lv::Color skinColor(lv::Vec3 p);

// "Materials/Opaque Skin": lit, soft wrap lighting, low specular.
std::shared_ptr<lv::Material> makeOpaqueSkin();
// "Materials/Transparent Skin": the same look, render queue 3000; "_Color".a fades it.
std::shared_ptr<lv::Material> makeTransparentSkin();

} // namespace scene::anatomy
