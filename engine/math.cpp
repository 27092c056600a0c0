#include "engine/math.hpp"

#include <algorithm>
#include <cstdio>

namespace lv {

Vec3 Vec3::normalized() const {
    float len = length();
    if (len < 1e-12f) return zero();
    return *this / len;
}

Vec3 lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}

Color lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

float clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

Quat Quat::inverse() const {
    float n = dot(*this, *this);
    if (n <= 0.f) return identity();
    return {-x / n, -y / n, -z / n, w / n};
}

Quat Quat::normalized() const {
    float n = std::sqrt(dot(*this, *this));
    if (n < 1e-12f) return identity();
    return {x / n, y / n, z / n, w / n};
}

Vec3 rotate(Quat q, Vec3 v) {
    // v' = v + 2w (u x v) + 2 u x (u x v), with u the vector part of q.
    Vec3 u{q.x, q.y, q.z};
    Vec3 t = cross(u, v) * 2.f;
    return v + t * q.w + cross(u, t);
}

Quat angleAxis(float degrees, Vec3 axis) {
    Vec3 u = axis.normalized();
    float half = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(half);
    return {u.x * s, u.y * s, u.z * s, std::cos(half)};
}

Quat fromEuler(Vec3 e) {
    Quat qx = angleAxis(e.x, Vec3::right());
    Quat qy = angleAxis(e.y, Vec3::up());
    Quat qz = angleAxis(e.z, Vec3::forward());
    return qy * qx * qz;
}

namespace {
float wrap360(float deg) {
    float r = std::fmod(deg, 360.f);
    if (r < 0.f) r += 360.f;
    if (r >= 360.f) r -= 360.f;
    return r;
}

// Rotation matrix elements of a unit quaternion, row-major m[row][col].
struct Rot3 {
    double m[3][3];
};
Rot3 matrixOf(Quat qf) {
    double x = qf.x, y = qf.y, z = qf.z, w = qf.w;
    double n = std::sqrt(x * x + y * y + z * z + w * w);
    if (n > 0) x /= n, y /= n, z /= n, w /= n;
    Rot3 r{};
    r.m[0][0] = 1 - 2 * (y * y + z * z);
    r.m[0][1] = 2 * (x * y - z * w);
    r.m[0][2] = 2 * (x * z + y * w);
    r.m[1][0] = 2 * (x * y + z * w);
    r.m[1][1] = 1 - 2 * (x * x + z * z);
    r.m[1][2] = 2 * (y * z - x * w);
    r.m[2][0] = 2 * (x * z - y * w);
    r.m[2][1] = 2 * (y * z + x * w);
    r.m[2][2] = 1 - 2 * (x * x + y * y);
    return r;
}
} // namespace

Vec3 toEuler(Quat q) {
    // R = Ry * Rx * Rz: m12 = -sin x, m02 = sin y cos x, m22 = cos y cos x,
    // m10 = cos x sin z, m11 = cos x cos z.
    Rot3 r = matrixOf(q);
    double sx = std::clamp(-r.m[1][2], -1.0, 1.0);
    double x = std::asin(sx);
    double y, z;
    if (std::abs(sx) < 0.9999995) {
        y = std::atan2(r.m[0][2], r.m[2][2]);
        z = std::atan2(r.m[1][0], r.m[1][1]);
    } else {
        // Looking straight up or down: z and y turn about the same line; put it all in y.
        z = 0;
        y = std::atan2(-r.m[2][0], r.m[0][0]);
    }
    const double k = 180.0 / 3.14159265358979323846;
    return {wrap360(float(x * k)), wrap360(float(y * k)), wrap360(float(z * k))};
}

Quat lookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.normalized();
    if (f.sqrLength() == 0.f) return Quat::identity();
    Vec3 r = cross(up, f);
    if (r.sqrLength() < 1e-12f) {
        // Forward parallel to up: pick any right axis perpendicular to forward.
        r = cross(std::abs(f.x) < 0.9f ? Vec3::right() : Vec3::forward(), f);
    }
    r = r.normalized();
    Vec3 u = cross(f, r);
    // Matrix with columns r, u, f.
    double m00 = r.x, m01 = u.x, m02 = f.x;
    double m10 = r.y, m11 = u.y, m12 = f.y;
    double m20 = r.z, m21 = u.z, m22 = f.z;
    double tr = m00 + m11 + m22;
    double qx, qy, qz, qw;
    if (tr > 0) {
        double s = std::sqrt(tr + 1.0) * 2;
        qw = 0.25 * s;
        qx = (m21 - m12) / s;
        qy = (m02 - m20) / s;
        qz = (m10 - m01) / s;
    } else if (m00 > m11 && m00 > m22) {
        double s = std::sqrt(1.0 + m00 - m11 - m22) * 2;
        qw = (m21 - m12) / s;
        qx = 0.25 * s;
        qy = (m01 + m10) / s;
        qz = (m02 + m20) / s;
    } else if (m11 > m22) {
        double s = std::sqrt(1.0 + m11 - m00 - m22) * 2;
        qw = (m02 - m20) / s;
        qx = (m01 + m10) / s;
        qy = 0.25 * s;
        qz = (m12 + m21) / s;
    } else {
        double s = std::sqrt(1.0 + m22 - m00 - m11) * 2;
        qw = (m10 - m01) / s;
        qx = (m02 + m20) / s;
        qy = (m12 + m21) / s;
        qz = 0.25 * s;
    }
    return Quat{float(qx), float(qy), float(qz), float(qw)}.normalized();
}

Quat slerp(Quat a, Quat b, float t) {
    float d = dot(a, b);
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    if (d > 0.9995f) {
        Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
        return r.normalized();
    }
    float th = std::acos(d);
    float s = std::sin(th);
    float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

float angleBetween(Quat a, Quat b) {
    float d = std::min(std::abs(dot(a.normalized(), b.normalized())), 1.f);
    return 2.f * std::acos(d) * kRad2Deg;
}

Mat4 Mat4::trs(Vec3 t, Quat q, Vec3 s) {
    Rot3 r = matrixOf(q);
    Mat4 o;
    for (int row = 0; row < 3; ++row) {
        o.at(row, 0) = float(r.m[row][0]) * s.x;
        o.at(row, 1) = float(r.m[row][1]) * s.y;
        o.at(row, 2) = float(r.m[row][2]) * s.z;
        o.at(row, 3) = 0;
    }
    o.at(0, 3) = t.x;
    o.at(1, 3) = t.y;
    o.at(2, 3) = t.z;
    o.at(3, 0) = o.at(3, 1) = o.at(3, 2) = 0;
    o.at(3, 3) = 1;
    return o;
}

Mat4 Mat4::perspective(float fovY, float aspect, float n, float f) {
    // Left-handed view space (camera looks along +z) mapped to OpenGL clip space.
    float t = 1.f / std::tan(fovY * kDeg2Rad * 0.5f);
    Mat4 o;
    for (float& v : o.m) v = 0;
    o.at(0, 0) = t / aspect;
    o.at(1, 1) = t;
    o.at(2, 2) = (f + n) / (f - n);
    o.at(2, 3) = -2.f * f * n / (f - n);
    o.at(3, 2) = 1.f;
    return o;
}

Mat4 Mat4::ortho(float l, float r, float b, float t, float n, float f) {
    Mat4 o;
    o.at(0, 0) = 2.f / (r - l);
    o.at(1, 1) = 2.f / (t - b);
    o.at(2, 2) = 2.f / (f - n);
    o.at(0, 3) = -(r + l) / (r - l);
    o.at(1, 3) = -(t + b) / (t - b);
    o.at(2, 3) = -(f + n) / (f - n);
    return o;
}

Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 o;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.at(r, k) * b.at(k, c);
            o.at(r, c) = s;
        }
    return o;
}

Vec3 Mat4::transformPoint(Vec3 p) const {
    float x = at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3);
    float y = at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3);
    float z = at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3);
    float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
    if (w != 1.f && w != 0.f) return {x / w, y / w, z / w};
    return {x, y, z};
}

Vec3 Mat4::transformVector(Vec3 v) const {
    return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z,
            at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
            at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
}

Mat4 Mat4::inverse() const {
    // General 4x4 inverse by cofactors, in double precision.
    double a[16], inv[16];
    for (int i = 0; i < 16; ++i) a[i] = m[i];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    double det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Mat4 o;
    if (det == 0) return o;
    for (int i = 0; i < 16; ++i) o.m[i] = float(inv[i] / det);
    return o;
}

std::string formatFloat(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", double(v));
    return buf;
}

std::string formatVec3(Vec3 v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", double(v.x), double(v.y), double(v.z));
    return buf;
}

} // namespace lv
