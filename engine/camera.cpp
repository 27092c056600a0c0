#include "engine/camera.hpp"

#include "engine/world.hpp"

namespace lv {

float Camera::aspect() const {
    const Clock& c = world().clock;
    return c.screenHeight > 0 ? float(c.screenWidth) / float(c.screenHeight) : 1.f;
}

Mat4 Camera::view() const {
    const GameObject& o = gameObject();
    return Mat4::trs(o.position(), o.rotation(), Vec3::one()).inverse();
}

float Camera::effectiveFieldOfView(float a) const {
    if (minHorizontalFov <= 0 || a <= 0) return fieldOfView;
    float fitVertical = 2.f * std::atan(std::tan(minHorizontalFov * kDeg2Rad * 0.5f) / a) * kRad2Deg;
    return fitVertical > fieldOfView ? fitVertical : fieldOfView;
}

Mat4 Camera::projection() const {
    return Mat4::perspective(effectiveFieldOfView(aspect()), aspect(), nearClip, farClip);
}

Ray Camera::screenPointToRay(Vec2 s) const {
    const Clock& c = world().clock;
    float nx = c.screenWidth > 0 ? 2.f * s.x / float(c.screenWidth) - 1.f : 0.f;
    float ny = c.screenHeight > 0 ? 2.f * s.y / float(c.screenHeight) - 1.f : 0.f;
    float t = std::tan(effectiveFieldOfView(aspect()) * kDeg2Rad * 0.5f);
    Vec3 dirView{nx * t * aspect(), ny * t, 1.f};
    const GameObject& o = gameObject();
    return {o.position(), (o.rotation() * dirView).normalized()};
}

Vec3 Camera::worldToScreenPoint(Vec3 p) const {
    const Clock& c = world().clock;
    Vec3 v = view().transformPoint(p);
    float t = std::tan(effectiveFieldOfView(aspect()) * kDeg2Rad * 0.5f);
    if (std::abs(v.z) < 1e-9f) return {0, 0, v.z};
    float nx = v.x / (v.z * t * aspect()), ny = v.y / (v.z * t);
    return {(nx + 1.f) * 0.5f * float(c.screenWidth), (ny + 1.f) * 0.5f * float(c.screenHeight), v.z};
}

Camera* Camera::main(const World& world) {
    // The first object tagged MainCamera, in the scene and active, whose first camera is enabled.
    for (Camera* cam : world.objectsOfType<Camera>()) {
        const GameObject& o = cam->gameObject();
        if (cam->enabled && o.tag == "MainCamera" && o.getComponent<Camera>() == cam &&
            !o.isMarkedForRemoval())
            return cam;
    }
    return nullptr;
}

Camera* Camera::byName(const World& world, std::string_view name) {
    GameObject* o = world.findByName(name);
    return o ? o->getComponent<Camera>() : nullptr;
}

} // namespace lv
