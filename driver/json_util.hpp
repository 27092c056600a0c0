// JSON forms of the engine's values as the automation replies carry them.
//
// Floats are written as the shortest decimal that reads back as the same float (0.1f is written
// 0.1, not 0.10000000149011612), and -0 as 0, so replies stay readable and stable across builds.
#pragma once

#include "engine/math.hpp"

#include "driver/json.hpp"

#include <initializer_list>
#include <string>
#include <utility>

namespace lv::driver {

using json = Json;

// A float as a JSON number with the float's shortest decimal form; NaN and infinities as null.
json num(float v);
json num(double v);
json toJson(Vec2 v);
json toJson(Vec3 v);
json toJson(Quat q);
json toJson(Color c);

// The object of (key, value) pairs that json{{"key", value}, ...} makes (the first of a repeated
// key wins), with a fraction of its code: the braced form builds every pair as a two-element
// array first, inline at every use.
json jsonObject(std::initializer_list<std::pair<const char*, json>> fields);

// Reading a command's fields. What does not fit throws CommandError (driver/bindings.hpp), whose
// sentence names the field and the op.
std::string opOf(const json& cmd);
// Rejects fields the op does not know, so that a misspelt field is reported, not ignored.
void onlyFields(const json& cmd, std::initializer_list<const char*> allowed);
const json& requiredField(const json& cmd, const char* name);
std::string stringField(const json& cmd, const char* name);
bool boolField(const json& cmd, const char* name);
// "field \"name\" of op", for a sentence about the field's value.
std::string fieldLabel(const json& cmd, const char* name);

} // namespace lv::driver
