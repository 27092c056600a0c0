// Math with the system's conventions.
//
// Axes are left-handed: x right, y up, z forward. Angles are degrees unless a name says radians.
// Rotations are unit quaternions (x, y, z, w); `a * b` is the Hamilton product and, applied to a
// vector, turns by b first and then by a. A positive angle about up (0, 1, 0) turns forward
// towards right; a positive angle about right (1, 0, 0) turns forward towards down.
// Euler angles (x, y, z) mean: turn about world z first, then world x, then world y; read back,
// each angle lies in [0, 360). This is the only place in the code base that converts angles.
#pragma once

#include <cmath>
#include <string>

namespace lv {

inline constexpr float kRad2Deg = 57.29578f;
inline constexpr float kDeg2Rad = 0.017453292f;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3& operator+=(Vec3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vec3& operator-=(Vec3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr bool operator==(const Vec3&) const = default;
    float length() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float sqrLength() const { return x * x + y * y + z * z; }
    Vec3 normalized() const;
    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 right() { return {1, 0, 0}; }
    static constexpr Vec3 forward() { return {0, 0, 1}; }
};

constexpr Vec3 operator*(float s, Vec3 v) {
    return v * s;
}
constexpr float dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}
constexpr float dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
constexpr Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
constexpr Vec3 scale(Vec3 a, Vec3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
Vec3 lerp(Vec3 a, Vec3 b, float t);

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
};
Color lerp(Color a, Color b, float t);

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quat identity() { return {0, 0, 0, 1}; }
    constexpr bool operator==(const Quat&) const = default;
    constexpr Quat conjugate() const { return {-x, -y, -z, w}; }
    Quat inverse() const;
    Quat normalized() const;
};

// Hamilton product: applied to a vector, b turns first, then a.
constexpr Quat operator*(Quat a, Quat b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
// q v q^-1 for a unit quaternion q.
Vec3 rotate(Quat q, Vec3 v);
inline Vec3 operator*(Quat q, Vec3 v) {
    return rotate(q, v);
}
constexpr float dot(Quat a, Quat b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

// The turn by `degrees` about the unit `axis`: (axis * sin(a/2), cos(a/2)).
Quat angleAxis(float degrees, Vec3 axis);
// Turn about world z, then world x, then world y.
Quat fromEuler(Vec3 degrees);
// Euler angles of q, each in [0, 360).
Vec3 toEuler(Quat q);
// The rotation whose forward axis is `forward` and whose up axis is as close to `up` as possible.
Quat lookRotation(Vec3 forward, Vec3 up = Vec3::up());
Quat slerp(Quat a, Quat b, float t);
// Angle between two rotations in degrees.
float angleBetween(Quat a, Quat b);

// Column-major 4x4 matrix, as OpenGL expects it.
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    static Mat4 identity() { return {}; }
    static Mat4 trs(Vec3 t, Quat r, Vec3 s);
    static Mat4 perspective(float fovYDegrees, float aspect, float nearZ, float farZ);
    static Mat4 ortho(float left, float right, float bottom, float top, float nearZ, float farZ);
    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }
    Vec3 transformPoint(Vec3 p) const;
    Vec3 transformVector(Vec3 v) const;
    Mat4 inverse() const;
};
Mat4 operator*(const Mat4& a, const Mat4& b);

float clamp(float v, float lo, float hi);
inline float clamp01(float v) {
    return clamp(v, 0.f, 1.f);
}
inline float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
// An angle read back in [0, 360) taken as negative above 180 (360 subtracted once).
inline float signedAngle(float degrees) {
    return degrees > 180.f ? degrees - 360.f : degrees;
}

// The platform's default text forms, used in log lines: "(1.00, 2.00, 3.00)" for a vector,
// a float with up to 7 significant digits and no trailing zeros.
std::string formatFloat(float v);
std::string formatVec3(Vec3 v);

} // namespace lv
