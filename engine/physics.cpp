/*
 * Finds where a world-space ray first meets each collider shape and picks the nearest hit. Box,
 * sphere and capsule move the ray into local space with toLocal(), solve there with a unit
 * direction, and scale the distance back to world units; the plane is solved in world space.
 * raycast() filters colliders by enabled flag and layer before calling intersect().
 */
#include "engine/physics.hpp"

#include "engine/world.hpp"

#include <algorithm>
#include <cmath>

namespace lv {

const char* Collider::kindName() const {
    switch (kind()) {
    case Kind::Plane:
        return "plane";
    case Kind::Box:
        return "box";
    case Kind::Sphere:
        return "sphere";
    case Kind::Capsule:
        return "capsule";
    }
    return "unknown";
}

namespace {
// The ray in the collider object's local space, with the factor that turns local distances
// along the ray back into world distances.
struct LocalRay {
    Ray ray;
    float scale;
};
// Expects a unit world direction. Under a uniform scale of 2 that direction has local length 0.5,
// so the factor is 2 and a local hit at 3 lies 6 world units away.
LocalRay toLocal(const GameObject& o, const Ray& r) {
    Mat4 inv = o.worldToLocal();
    Vec3 org = inv.transformPoint(r.origin);
    Vec3 dir = inv.transformVector(r.direction);
    float len = dir.length();
    return {{org, len > 0 ? dir / len : dir}, len > 0 ? 1.f / len : 0.f};
}

// Solves t² + 2bt + cc = 0, which relies on a unit direction. From 5 units in front of the centre
// with radius 1: b = -5, cc = 24, disc = 1, so t = 4.
std::optional<float> sphereHit(const Ray& r, Vec3 c, float radius) {
    Vec3 oc = r.origin - c;
    float b = dot(oc, r.direction);
    float cc = dot(oc, oc) - radius * radius;
    float disc = b * b - cc;
    if (disc < 0) return std::nullopt;
    float s = std::sqrt(disc);
    float t = -b - s;
    // A negative near root means the origin is inside or past the sphere; the far root then gives
    // the exit point, if it is ahead.
    if (t < 0) t = -b + s;
    if (t < 0) return std::nullopt;
    return t;
}
} // namespace

std::optional<float> PlaneCollider::intersect(const Ray& ray) const {
    Mat4 m = gameObject().localToWorld();
    Vec3 p0 = gameObject().position();
    Vec3 n = m.transformVector(normal).normalized();
    float denom = dot(n, ray.direction);
    if (std::abs(denom) < 1e-8f) return std::nullopt;
    float t = dot(p0 - ray.origin, n) / denom;
    if (t < 0) return std::nullopt;
    // Either extent above zero turns on both checks, so the other must be set too. halfExtents.y
    // bounds local z.
    if (halfExtents.x > 0 || halfExtents.y > 0) {
        Vec3 local = gameObject().worldToLocal().transformPoint(ray.at(t));
        if (std::abs(local.x) > halfExtents.x || std::abs(local.z) > halfExtents.y) return std::nullopt;
    }
    return t;
}

std::optional<float> BoxCollider::intersect(const Ray& world) const {
    LocalRay lr = toLocal(gameObject(), world);
    const Ray& r = lr.ray;
    Vec3 lo = center - size * 0.5f, hi = center + size * 0.5f;
    // Starting at 0 discards anything behind the origin and makes a ray starting inside the box
    // hit at distance 0.
    float tmin = 0, tmax = 1e30f;
    const float o[3] = {r.origin.x, r.origin.y, r.origin.z};
    const float d[3] = {r.direction.x, r.direction.y, r.direction.z};
    const float l[3] = {lo.x, lo.y, lo.z}, h[3] = {hi.x, hi.y, hi.z};
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this pair of faces never crosses them, so it can only hit if it
        // already runs between them; this also avoids dividing by zero.
        if (std::abs(d[i]) < 1e-12f) {
            if (o[i] < l[i] || o[i] > h[i]) return std::nullopt;
            continue;
        }
        float t1 = (l[i] - o[i]) / d[i], t2 = (h[i] - o[i]) / d[i];
        if (t1 > t2) std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        // The ray must be within all three slabs at once. For a unit box at the origin and a ray
        // from z = -3 along +z, the z slab spans 2.5 to 3.5, giving 2.5.
        if (tmin > tmax) return std::nullopt;
    }
    return tmin * lr.scale;
}

std::optional<float> SphereCollider::intersect(const Ray& world) const {
    LocalRay lr = toLocal(gameObject(), world);
    auto t = sphereHit(lr.ray, center, radius);
    if (!t) return std::nullopt;
    return *t * lr.scale;
}

std::optional<float> CapsuleCollider::intersect(const Ray& world) const {
    LocalRay lr = toLocal(gameObject(), world);
    const Ray& r = lr.ray;
    // Closest approach of the ray to the segment, refined by testing the cylinder and both caps.
    std::optional<float> best;
    auto take = [&](std::optional<float> t) {
        if (t && (!best || *t < *best)) best = t;
    };
    take(sphereHit(r, pointA, radius));
    take(sphereHit(r, pointB, radius));
    Vec3 axis = pointB - pointA;
    float len = axis.length();
    // With coinciding end points there is no axis to normalize, and the sphere tests alone cover
    // the shape.
    if (len > 1e-9f) {
        Vec3 u = axis / len;
        Vec3 oc = r.origin - pointA;
        // Removing the parts along the axis reduces the cylinder to a circle test in the plane
        // across it.
        Vec3 dPerp = r.direction - u * dot(r.direction, u);
        Vec3 oPerp = oc - u * dot(oc, u);
        float a = dot(dPerp, dPerp), b = 2 * dot(dPerp, oPerp), c = dot(oPerp, oPerp) - radius * radius;
        float disc = b * b - 4 * a * c;
        // When a is near zero the ray runs along the axis and only the caps can be hit.
        if (a > 1e-12f && disc >= 0) {
            float s = std::sqrt(disc);
            // Roots come in ascending order, so the first one ahead of the origin and between the
            // end points is the nearest side hit.
            for (float t : {(-b - s) / (2 * a), (-b + s) / (2 * a)}) {
                if (t < 0) continue;
                float along = dot(r.at(t) - pointA, u);
                if (along >= 0 && along <= len) {
                    take(t);
                    break;
                }
            }
        }
    }
    if (!best) return std::nullopt;
    return *best * lr.scale;
}

std::optional<RaycastHit> raycast(const World& world, const Ray& ray, float maxDistance, uint32_t layerMask) {
    std::optional<RaycastHit> best;
    for (Collider* c : world.objectsOfType<Collider>()) {
        if (!c->enabled) continue;
        int layer = c->gameObject().layer;
        // The range check precedes the shift, which is undefined for such values; layers outside 0
        // to 31 are never hit, even with kAllLayers.
        if (layer < 0 || layer > 31 || !(layerMask & (1u << layer))) continue;
        auto t = c->intersect(ray);
        if (!t || *t > maxDistance) continue;
        if (!best || *t < best->distance) best = RaycastHit{ray.at(*t), *t, c};
    }
    return best;
}

} // namespace lv
