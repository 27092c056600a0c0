#include "driver/json_util.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace lv::driver {

json num(float v) {
    if (!std::isfinite(v)) return nullptr;
    if (v == 0) return 0.0;
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf - 1, v);
    *res.ptr = '\0';
    // A decimal of at most 9 significant digits survives the double round trip unchanged, so the
    // double prints as the same short text.
    return std::strtod(buf, nullptr);
}

json num(double v) {
    if (!std::isfinite(v)) return nullptr;
    if (v == 0) return 0.0;
    return v;
}

json toJson(Vec2 v) { return json::array({num(v.x), num(v.y)}); }
json toJson(Vec3 v) { return json::array({num(v.x), num(v.y), num(v.z)}); }
json toJson(Quat q) { return json::array({num(q.x), num(q.y), num(q.z), num(q.w)}); }
json toJson(Color c) { return json::array({num(c.r), num(c.g), num(c.b), num(c.a)}); }

} // namespace lv::driver
