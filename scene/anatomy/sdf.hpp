// Signed distance helpers for sculpting (negative inside). Distances of ellipsoids and warped
// shapes are estimates; callers that skip space by distance keep a safety margin.
#pragma once

#include "engine/math.hpp"

#include <algorithm>
#include <cmath>

namespace scene::anatomy::sdf {

using lv::Vec3;

inline float length2(float x, float y) {
    return std::sqrt(x * x + y * y);
}

inline float ellipsoid(Vec3 p, Vec3 r) {
    float k0 = Vec3{p.x / r.x, p.y / r.y, p.z / r.z}.length();
    float k1 = Vec3{p.x / (r.x * r.x), p.y / (r.y * r.y), p.z / (r.z * r.z)}.length();
    return k1 > 0 ? k0 * (k0 - 1.f) / k1 : -std::min(r.x, std::min(r.y, r.z));
}

inline float sphere(Vec3 p, float r) {
    return p.length() - r;
}

inline float capsule(Vec3 p, Vec3 a, Vec3 b, float r) {
    Vec3 pa = p - a, ba = b - a;
    float h = lv::clamp01(lv::dot(pa, ba) / lv::dot(ba, ba));
    return (pa - ba * h).length() - r;
}

// A cone with rounded ends: radius r1 at a, r2 at b.
inline float roundCone(Vec3 p, Vec3 a, Vec3 b, float r1, float r2) {
    Vec3 ba = b - a;
    float l2 = lv::dot(ba, ba);
    float rr = r1 - r2;
    float a2 = l2 - rr * rr;
    float il2 = 1.f / l2;
    Vec3 pa = p - a;
    float y = lv::dot(pa, ba);
    float z = y - l2;
    Vec3 xv = pa * l2 - ba * y;
    float x2 = lv::dot(xv, xv);
    float y2 = y * y * l2;
    float z2 = z * z * l2;
    float k = (rr > 0 ? 1.f : -1.f) * rr * rr * x2;
    if ((z > 0 ? 1.f : -1.f) * a2 * z2 > k) return std::sqrt(x2 + z2) * il2 - r2;
    if ((y > 0 ? 1.f : -1.f) * a2 * y2 < k) return std::sqrt(x2 + y2) * il2 - r1;
    return (std::sqrt(x2 * a2 * il2) + y * rr) * il2 - r1;
}

// Polynomial smooth minimum and maximum with blend width k.
inline float smin(float a, float b, float k) {
    float h = std::max(k - std::abs(a - b), 0.f) / k;
    return std::min(a, b) - h * h * k * 0.25f;
}
inline float smax(float a, float b, float k) {
    return -smin(-a, -b, k);
}

// Distance from p to the sphere around c of radius r, minus nothing: a cheap bound for culling.
inline float boundDistance(Vec3 p, Vec3 c, float r) {
    return (p - c).length() - r;
}

} // namespace scene::anatomy::sdf
