/*
 * Turns engine values into the JSON that replies carry, and reads and checks the fields of a
 * command. Vectors, rotations and colours become arrays whose components pass through num(), so a
 * NaN or infinity inside one becomes null in its own place and the array keeps its length. The
 * string and boolean readers fetch through requiredField(), test the kind, and only then convert;
 * their error sentences come from fieldLabel(), which needs the command to hold a string "op".
 */
#include "driver/json_util.hpp"

#include "driver/bindings.hpp"

#include <algorithm>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace lv::driver {

json num(float v) {
    if (!std::isfinite(v)) return nullptr;
    if (v == 0) return 0.0;
    char buf[32];
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    // to_chars writes no terminator, so one byte of the buffer is held back for the '\0' that
    // strtod needs below.
    auto res = std::to_chars(buf, buf + sizeof buf - 1, v);
    *res.ptr = '\0';
#else
    // The web toolchain's library has no floating-point to_chars: the fewest significant digits
    // that read back as the same float, correctly rounded, are the same decimal.
    for (int digits = 1; digits <= 9; ++digits) {
        // For 0.25f one digit gives 0.2, which reads back as another float; two digits give 0.25
        // and the loop stops.
        std::snprintf(buf, sizeof buf, "%.*g", digits, double(v));
        if (std::strtof(buf, nullptr) == v) break;
    }
#endif
    // A decimal of at most 9 significant digits survives the double round trip unchanged, so the
    // double prints as the same short text.
    return std::strtod(buf, nullptr);
}

json num(double v) {
    if (!std::isfinite(v)) return nullptr;
    if (v == 0) return 0.0;
    return v;
}

json toJson(Vec2 v) {
    return json::array({num(v.x), num(v.y)});
}
json toJson(Vec3 v) {
    return json::array({num(v.x), num(v.y), num(v.z)});
}
json toJson(Quat q) {
    return json::array({num(q.x), num(q.y), num(q.z), num(q.w)});
}
json toJson(Color c) {
    return json::array({num(c.r), num(c.g), num(c.b), num(c.a)});
}

json jsonObject(std::initializer_list<std::pair<const char*, json>> fields) {
    json o = json::object();
    for (const auto& [key, value] : fields) o.emplace(key, value);
    return o;
}

std::string opOf(const json& cmd) {
    return cmd.at("op").get<std::string>();
}

void onlyFields(const json& cmd, std::initializer_list<const char*> allowed) {
    for (auto it = cmd.begin(); it != cmd.end(); ++it) {
        // Callers list only the op's own fields; "op" itself is let through here.
        if (it.key() == "op") continue;
        if (std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return it.key() == a; }))
            throw CommandError("unknown field \"" + it.key() + "\" for " + opOf(cmd));
    }
}

// The reference points into cmd, so it must not outlive it. A field that is present but null
// counts as found.
const json& requiredField(const json& cmd, const char* name) {
    auto it = cmd.find(name);
    if (it == cmd.end()) throw CommandError("missing field \"" + std::string(name) + "\" for " + opOf(cmd));
    return *it;
}

std::string stringField(const json& cmd, const char* name) {
    const json& v = requiredField(cmd, name);
    if (!v.is_string()) throw CommandError(fieldLabel(cmd, name) + " must be a string (got " + describeValue(v) + ")");
    return v.get<std::string>();
}

bool boolField(const json& cmd, const char* name) {
    const json& v = requiredField(cmd, name);
    if (!v.is_boolean())
        throw CommandError(fieldLabel(cmd, name) + " must be true or false (got " + describeValue(v) + ")");
    return v.get<bool>();
}

std::string fieldLabel(const json& cmd, const char* name) {
    return "field \"" + std::string(name) + "\" of " + opOf(cmd);
}

} // namespace lv::driver
