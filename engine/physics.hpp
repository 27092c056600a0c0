// Colliders and ray casts.
//
// A collider is a component whose shape is given in its object's local space (centre and sizes
// scaled by the object's lossy scale, turned by its world rotation). A ray cast tests every
// enabled collider on an active object whose layer bit is set in the mask, and returns the nearest
// hit within the maximum distance: its point, distance and collider.
#pragma once

#include "engine/object.hpp"

#include <cstdint>
#include <optional>

namespace lv {

struct Ray {
    Vec3 origin;
    Vec3 direction; // unit length
    Vec3 at(float t) const { return origin + direction * t; }
};

class Collider : public Component {
  public:
    enum class Kind { Plane, Box, Sphere, Capsule };
    virtual Kind kind() const = 0;
    const char* kindName() const;
    // Distance along the ray to the first hit of this shape, if any (t >= 0).
    virtual std::optional<float> intersect(const Ray& ray) const = 0;
};

// An infinite plane through the object's position with normal along the object's local `normal`
// (default: its up axis). Hit from either side. `halfExtents` > 0 bounds it to a rectangle in the
// plane's local x and z.
class PlaneCollider : public Collider {
  public:
    LV_COMPONENT(PlaneCollider)
    Kind kind() const override { return Kind::Plane; }
    Vec3 normal = Vec3::up();
    Vec2 halfExtents{0, 0};
    std::optional<float> intersect(const Ray& ray) const override;
};

class BoxCollider : public Collider {
  public:
    LV_COMPONENT(BoxCollider)
    Kind kind() const override { return Kind::Box; }
    Vec3 center;
    Vec3 size = Vec3::one();
    std::optional<float> intersect(const Ray& ray) const override;
};

class SphereCollider : public Collider {
  public:
    LV_COMPONENT(SphereCollider)
    Kind kind() const override { return Kind::Sphere; }
    Vec3 center;
    float radius = 0.5f;
    std::optional<float> intersect(const Ray& ray) const override;
};

// A capsule between two local end points with a radius.
class CapsuleCollider : public Collider {
  public:
    LV_COMPONENT(CapsuleCollider)
    Kind kind() const override { return Kind::Capsule; }
    Vec3 pointA{0, -0.5f, 0};
    Vec3 pointB{0, 0.5f, 0};
    float radius = 0.25f;
    std::optional<float> intersect(const Ray& ray) const override;
};

struct RaycastHit {
    Vec3 point;
    float distance = 0;
    Collider* collider = nullptr;
};

inline constexpr uint32_t kAllLayers = 0xffffffffu;

std::optional<RaycastHit> raycast(const World& world, const Ray& ray, float maxDistance,
                                  uint32_t layerMask = kAllLayers);

} // namespace lv
