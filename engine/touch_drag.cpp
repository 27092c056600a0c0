#include "engine/touch_drag.hpp"

#include "engine/camera.hpp"
#include "engine/gestures.hpp"
#include "engine/physics.hpp"
#include "engine/world.hpp"

#include <cmath>
#include <vector>

namespace lv {

Camera* TouchDrag::camera() const {
    GameObject* p = gameObject().parent();
    return p ? p->getComponent<Camera>() : nullptr;
}

bool TouchDrag::touches(const Camera& cam, Vec2 screen) const {
    const Ray ray = cam.screenPointToRay(screen);
    std::vector<Collider*> colliders;
    gameObject().getComponentsInChildren<Collider>(colliders, false);
    for (const Collider* c : colliders)
        if (c->isActiveAndEnabled() && c->intersect(ray)) return true;
    const Vec3 at = cam.worldToScreenPoint(gameObject().position());
    if (at.z <= 0) return false;
    const Gestures* g = Gestures::find(world());
    const float slop = touchSlop * (g ? g->pixelScale() : 1.f);
    return (Vec2{at.x, at.y} - screen).length() <= slop;
}

std::optional<Vec3> TouchDrag::pointAtDepth(const Camera& cam, Vec2 screen, float z) const {
    const GameObject* parent = gameObject().parent();
    const Ray ray = cam.screenPointToRay(screen);
    const Mat4 toLocal = parent->worldToLocal();
    const Vec3 o = toLocal.transformPoint(ray.origin);
    const Vec3 d = toLocal.transformVector(ray.direction);
    if (std::fabs(d.z) < 1e-6f) return std::nullopt;
    const float t = (z - o.z) / d.z;
    if (t <= 0) return std::nullopt;
    return o + d * t;
}

void TouchDrag::update() {
    const Gestures* g = Gestures::find(world());
    const Camera* cam = camera();
    if (!g || !cam) {
        finger_.reset();
        return;
    }
    GameObject& self = gameObject();
    for (const Finger& f : g->fingers()) {
        if (!finger_ && f.down && touches(*cam, f.screenPosition)) {
            if (auto p = pointAtDepth(*cam, f.screenPosition, self.localPosition.z)) {
                finger_ = f.id;
                grip_ = Vec2{self.localPosition.x - p->x, self.localPosition.y - p->y};
            }
            continue;
        }
        if (!finger_ || *finger_ != f.id) continue;
        if (auto p = pointAtDepth(*cam, f.screenPosition, self.localPosition.z)) {
            self.localPosition.x = p->x + grip_.x;
            self.localPosition.y = p->y + grip_.y;
        }
        if (f.up) finger_.reset();
    }
}

} // namespace lv
