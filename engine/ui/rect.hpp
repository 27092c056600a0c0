// Axis-aligned rectangles in a 2D space with y up (screen pixels with the origin at the lower left,
// or an interface element's local layout units), and the few 2D helpers the toolkit needs.
#pragma once

#include "engine/math.hpp"

#include <algorithm>
#include <optional>

namespace lv {

// Component-wise product and quotient of two 2D vectors.
constexpr Vec2 mul(Vec2 a, Vec2 b) {
    return {a.x * b.x, a.y * b.y};
}
constexpr Vec2 div(Vec2 a, Vec2 b) {
    return {a.x / b.x, a.y / b.y};
}
inline Vec2 lerp(Vec2 a, Vec2 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

struct Rect {
    Vec2 min; // lower left
    Vec2 max; // upper right

    static constexpr Rect fromMinSize(Vec2 min, Vec2 size) { return {min, min + size}; }
    constexpr float width() const { return max.x - min.x; }
    constexpr float height() const { return max.y - min.y; }
    constexpr Vec2 size() const { return max - min; }
    constexpr Vec2 center() const { return (min + max) * 0.5f; }
    // Edges included.
    constexpr bool contains(Vec2 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
    constexpr bool operator==(const Rect&) const = default;
    // The overlap of two rectangles; empty when they do not overlap.
    std::optional<Rect> intersect(const Rect& o) const {
        Rect r{{std::max(min.x, o.min.x), std::max(min.y, o.min.y)},
               {std::min(max.x, o.max.x), std::min(max.y, o.max.y)}};
        if (r.min.x > r.max.x || r.min.y > r.max.y) return std::nullopt;
        return r;
    }
};

// A 2D scale followed by a translation: p -> p * scale + offset. Interface elements do not rotate.
struct Affine2 {
    Vec2 scale{1, 1};
    Vec2 offset;
    constexpr Vec2 apply(Vec2 p) const { return mul(p, scale) + offset; }
    constexpr Vec2 applyInverse(Vec2 p) const { return div(p - offset, scale); }
    // This after `inner`: (this * inner)(p) = this(inner(p)).
    constexpr Affine2 operator*(const Affine2& inner) const {
        return {mul(scale, inner.scale), apply(inner.offset)};
    }
    // The image of a rectangle, with min and max sorted again when a scale is negative.
    Rect apply(const Rect& r) const {
        Vec2 a = apply(r.min), b = apply(r.max);
        return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
    }
};

} // namespace lv
