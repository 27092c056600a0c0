#include "scene/anatomy/skin.hpp"

#include "scene/anatomy/geometry.hpp"
#include "scene/anatomy/head.hpp"

#include <algorithm>
#include <cmath>

namespace scene::anatomy {

namespace {
float gauss(lv::Vec3 d, lv::Vec3 r) {
    float x = d.x / r.x, y = d.y / r.y, z = d.z / r.z;
    return std::exp(-(x * x + y * y + z * z));
}
} // namespace

lv::Color skinColor(lv::Vec3 p) {
    lv::Vec3 q{std::abs(p.x), p.y, p.z};
    Color c{0.80f, 0.62f, 0.52f, 1};
    // Slow mottling so that the skin is not a flat paint.
    float n = fbm(q.x * 7 + 3, q.y * 7, q.z * 7, 5, 3);
    c = scaled(c, 1.f + 0.03f * n);

    // Cheeks, nose tip, chin and ears carry a little more blood.
    const Color flush{0.82f, 0.55f, 0.49f, 1};
    c = mix(c, flush, 0.3f * gauss(q - Vec3{0.42f, -0.3f, 0.12f}, {0.17f, 0.15f, 0.2f}));
    c = mix(c, flush, 0.22f * gauss(q - Vec3{0, -0.36f, 0.5f}, {0.07f, 0.07f, 0.08f}));
    c = mix(c, flush, 0.12f * gauss(q - Vec3{0, -0.98f, 0.2f}, {0.16f, 0.1f, 0.12f}));
    c = mix(c, flush, 0.3f * gauss(q - Vec3{0.75f, -0.12f, -0.8f}, {0.12f, 0.3f, 0.2f}));
    // The neck and the chest a shade paler and cooler than the face; the jaw's underside and
    // the throat a little shadowed.
    c = mix(c, Color{0.76f, 0.6f, 0.52f, 1}, 0.35f * smoothstep(-1.0f, -1.5f, q.y));
    // Around the eyes the skin is thinner and a little darker and pinker.
    c = mix(c, Color{0.78f, 0.56f, 0.50f, 1},
            0.3f * gauss(q - Vec3{kEyeCentreX, -0.02f, 0.1f}, {0.17f, 0.12f, 0.12f}));

    // Lips: the vermilion, with a soft border.
    if (q.z > 0.12f) {
        float bend = q.z + 1.1f * q.x * q.x;
        float upper = std::pow(q.x / 0.215f, 2.f) + std::pow((q.y + 0.645f) / 0.05f, 2.f);
        float lower = std::pow(q.x / 0.19f, 2.f) + std::pow((q.y + 0.735f) / 0.058f, 2.f);
        float lip = std::max(1.f - smoothstep(0.55f, 1.15f, upper), 1.f - smoothstep(0.55f, 1.15f, lower));
        lip *= smoothstep(0.2f, 0.26f, bend);
        c = mix(c, Color{0.70f, 0.45f, 0.42f, 1}, 0.75f * lip);
    }

    // Under the brows (drawn as hair by the brow ribbons) the skin is a touch darker, as the
    // roots show through.
    {
        float x = q.x - kEyeCentreX;
        float browY =
            0.205f + 0.03f * std::cos(lv::clamp(x / 0.2f, -1.5f, 1.5f)) - 0.04f * std::max(0.f, x - 0.1f) * 4;
        float along = lv::clamp01(1.f - std::abs(x + 0.01f) / 0.24f);
        float width = 0.022f + 0.014f * (1.f - lv::clamp01((x + 0.15f) / 0.3f));
        float by = (q.y - browY) / width;
        float brow = std::exp(-by * by * by * by) * smoothstep(0.f, 0.25f, along);
        brow *= smoothstep(-0.05f, 0.1f, q.z);
        c = mix(c, Color{0.55f, 0.41f, 0.34f, 1}, lv::clamp01(0.35f * brow));
    }

    // Inside the sockets: the pink of the conjunctiva and the caruncle.
    float socket = (q - Vec3{kEyeCentreX, 0, 0}).length();
    // The walls of the opening, between the skin and the lids, lie in shadow.
    float wall = 1.f - smoothstep(-0.004f, 0.004f, socketOpening(q.x - kEyeCentreX, q.y));
    c = mix(c, Color{0.55f, 0.36f, 0.32f, 1},
            0.7f * wall * smoothstep(kSocketRadius - 0.004f, kSocketRadius + 0.004f, socket));
    c = mix(c, Color{0.80f, 0.45f, 0.42f, 1},
            1.f - smoothstep(kSocketRadius - 0.006f, kSocketRadius - 0.001f, socket));
    return c;
}

std::shared_ptr<lv::Material> makeOpaqueSkin() {
    auto m = std::make_shared<lv::Material>();
    m->name = "Opaque Skin";
    m->shader = "lit";
    m->color = {1, 1, 1, 1};
    m->floats = {{"_Glossiness", 0.32f}, {"_Specular", 0.1f}, {"_Wrap", 0.5f}, {"_Rim", 0.12f}};
    return m;
}

std::shared_ptr<lv::Material> makeTransparentSkin() {
    auto m = makeOpaqueSkin();
    m->name = "Transparent Skin";
    m->renderQueue = 3000;
    return m;
}

void SkinFadeFollower::lateUpdate() {
    auto* r = gameObject().getComponent<lv::MeshRenderer>();
    if (!skin || !r || skin->sharedMaterials.empty() || !skin->sharedMaterials[0]) return;
    if (!captured_) {
        own_ = r->sharedMaterials;
        for (auto& m : own_) {
            auto f = m ? std::make_shared<lv::Material>(*m) : nullptr;
            if (f) f->renderQueue = std::max(f->renderQueue, 3000) + 1;
            faded_.push_back(f);
        }
        captured_ = true;
    }
    const lv::Material& s = *skin->sharedMaterials[0];
    const bool fading = s.isTransparent() && s.color.a < 0.999f;
    if (fading)
        for (size_t i = 0; i < faded_.size(); ++i)
            if (faded_[i]) faded_[i]->color.a = own_[i]->color.a * s.color.a;
    r->sharedMaterials = fading ? faded_ : own_;
}

} // namespace scene::anatomy
