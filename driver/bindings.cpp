#include "driver/bindings.hpp"

#include "engine/world.hpp"

#include <cmath>

namespace lv::driver {

std::string describeValue(const json& j) {
    // Only the start of a long string is written out (values are bounded in depth by the parser).
    std::string s = j.is_string() && j.str().size() > 60 ? json(j.str().substr(0, 60)).dump() : j.dump();
    if (s.size() > 60) s = s.substr(0, 57) + "...";
    return s;
}

void Bindings::addMethod(const char* cls, const char* name, const MethodFn& fn) {
    methods_[cls][name] = {std::string(cls) + "." + name, fn};
}

const Bindings::Method* Bindings::findMethod(const std::string& cls, const std::string& name) const {
    auto c = methods_.find(cls);
    if (c == methods_.end()) return nullptr;
    auto m = c->second.find(name);
    return m == c->second.end() ? nullptr : &m->second;
}

std::vector<std::string> Bindings::methodsOf(const std::string& cls) const {
    std::vector<std::string> out;
    if (auto c = methods_.find(cls); c != methods_.end())
        for (auto& [n, fn] : c->second) out.push_back(n);
    return out;
}

void Bindings::addTarget(const char* alias, const TargetFn& fn) {
    targets_[alias] = fn;
}

const Bindings::TargetFn* Bindings::findTarget(const std::string& alias) const {
    auto it = targets_.find(alias);
    return it == targets_.end() ? nullptr : &it->second;
}

void throwWrongClass(const std::string& label, const Component& c) {
    throw CommandError(label + " cannot be called on a " + c.typeName());
}

void checkArgumentCount(const std::string& label, size_t given, size_t least, size_t most) {
    if (given >= least && given <= most) return;
    std::string count =
        least == most ? std::to_string(most) : std::to_string(least) + " to " + std::to_string(most);
    throw CommandError(label + " takes " + count + " argument" + (most == 1 ? "" : "s") + ", got " +
                       std::to_string(given));
}

const json& argumentAt(const json& args, size_t i) {
    static const json absent;
    return i < args.size() ? args[i] : absent;
}

std::string argumentLabel(size_t i, const std::string& label) {
    return "argument " + std::to_string(i + 1) + " of " + label;
}

Bindings::EnumTable& Bindings::enumTable(std::type_index type, const char* typeName) {
    EnumTable& t = enums_[type];
    t.typeName = typeName;
    t.values.clear();
    return t;
}

long long Bindings::enumValue(std::type_index type, const json& j, const std::string& what) const {
    auto it = enums_.find(type);
    if (it == enums_.end()) throw std::logic_error(what + ": enumeration type without registered names");
    const EnumTable& t = it->second;
    std::string names;
    for (auto& [n, v] : t.values) names += (names.empty() ? "" : ", ") + n;
    if (!j.is_string())
        throw CommandError(what + " must be a name of " + t.typeName + " (" + names + "), got " +
                           describeValue(j));
    const auto& s = j.str();
    for (auto& [n, v] : t.values)
        if (n == s) return v;
    throw CommandError(what + ": \"" + s + "\" is not a name of " + t.typeName + " (" + names + ")");
}

json Bindings::enumName(std::type_index type, long long v) const {
    auto it = enums_.find(type);
    if (it != enums_.end())
        for (auto& [n, value] : it->second.values)
            if (value == v) return n;
    return v;
}

GameObject* objectFromJson(const json& j, const Context& ctx, const std::string& what) {
    if (j.is_null()) return nullptr;
    if (!j.is_string())
        throw CommandError(what + " must be an object path or null (got " + describeValue(j) + ")");
    GameObject* o = ctx.world.find(j.str());
    if (!o) throw CommandError(what + ": no object at path \"" + j.get<std::string>() + "\"");
    return o;
}

double numberFromJson(const json& j, const std::string& what) {
    if (!j.is_number()) throw CommandError(what + " must be a number (got " + describeValue(j) + ")");
    double v = j.get<double>();
    if (!std::isfinite(v)) throw CommandError(what + " must be a finite number");
    return v;
}

float floatFromJson(const json& j, const std::string& what) {
    double v = numberFromJson(j, what);
    if (std::abs(v) > double(std::numeric_limits<float>::max()))
        throw CommandError(what + " lies beyond the range of a float, about 3.4e38 (got " + describeValue(j) +
                           ")");
    return float(v);
}

long long integerFromJson(const json& j, const std::string& what) {
    if (j.is_number_unsigned()) {
        if (j.unsignedInteger() > static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
            throw CommandError(what + " is out of range (got " + describeValue(j) + ")");
        return static_cast<long long>(j.unsignedInteger());
    }
    if (j.is_number_integer()) return j.get<long long>();
    if (j.is_number_float()) {
        double v = j.get<double>();
        if (std::isfinite(v) && v == std::floor(v) && std::abs(v) < 9e15) return static_cast<long long>(v);
    }
    throw CommandError(what + " must be a whole number (got " + describeValue(j) + ")");
}

Vec2 vec2FromJson(const json& j, const std::string& what) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
        throw CommandError(what + " must be a list of two numbers [x, y] (got " + describeValue(j) + ")");
    return {floatFromJson(j[0], what), floatFromJson(j[1], what)};
}

Vec3 vec3FromJson(const json& j, const std::string& what) {
    if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() || !j[2].is_number())
        throw CommandError(what + " must be a list of three numbers [x, y, z] (got " + describeValue(j) +
                           ")");
    return {floatFromJson(j[0], what), floatFromJson(j[1], what), floatFromJson(j[2], what)};
}

} // namespace lv::driver
