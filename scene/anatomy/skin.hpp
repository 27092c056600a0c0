// The skin's look, shared by the head and the lids so that they meet without a seam: a warm
// skin tone that varies with the position on the face (redder lips, slightly flushed cheeks,
// nose tip and ears, darker brows, pink inside the sockets), and the two skin materials.
#pragma once

#include "engine/object.hpp"
#include "engine/render_data.hpp"

#include <memory>
#include <vector>

namespace scene::anatomy {

// Vertex colour of the skin at a point of the head in the rig's head space.
lv::Color skinColor(lv::Vec3 p);

// "Materials/Opaque Skin": lit, soft wrap lighting, low specular.
std::shared_ptr<lv::Material> makeOpaqueSkin();
// "Materials/Transparent Skin": the same look, render queue 3000; "_Color".a fades it.
std::shared_ptr<lv::Material> makeTransparentSkin();

// Keeps a part that lies on the skin (the hair, the top, the brows) in step with the head's
// skin: while the skin's first material is transparent and faded, the part's materials are
// transparent copies whose alpha is the skin's times their own, drawn just after the skin;
// otherwise the part shows its own materials. Runs in lateUpdate, after the frame's fades.
class SkinFadeFollower : public lv::Component {
  public:
    LV_COMPONENT(SkinFadeFollower)
    lv::MeshRenderer* skin = nullptr;
    void lateUpdate() override;

  private:
    std::vector<std::shared_ptr<lv::Material>> own_, faded_;
    bool captured_ = false;
};

} // namespace scene::anatomy
