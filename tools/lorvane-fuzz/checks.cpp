#include "tools/lorvane-fuzz/checks.hpp"

#include <nlohmann/json.hpp>

#include <cmath>

namespace fuzz {

using lv::driver::json;

namespace {

constexpr double kEps = 1e-3;

struct Collector {
    std::vector<std::string> faults;
    void add(std::string s) { faults.push_back(std::move(s)); }

    // A number that must be there and finite (NaN and infinities arrive as null).
    bool number(const json& parent, const char* key, const std::string& where, double* out = nullptr) {
        auto it = parent.find(key);
        if (it == parent.end()) return false;
        if (!it->is_number()) {
            add(where + "." + key + " is " + it->dump() + ", not a finite number");
            return false;
        }
        double v = it->get<double>();
        if (!std::isfinite(v)) {
            add(where + "." + key + " is not finite");
            return false;
        }
        if (out) *out = v;
        return true;
    }
    void numbers(const json& parent, const char* key, const std::string& where) {
        auto it = parent.find(key);
        if (it == parent.end()) return;
        if (!it->is_array()) {
            add(where + "." + key + " is not a list");
            return;
        }
        for (size_t i = 0; i < it->size(); ++i)
            if (!(*it)[i].is_number() || !std::isfinite((*it)[i].get<double>()))
                add(where + "." + key + "[" + std::to_string(i) + "] is " + (*it)[i].dump() +
                    ", not a finite number");
    }
};

void checkEye(const json& eye, const std::string& where, Collector& c) {
    const json& con = eye.value("contractions", json::object());
    const json& str = eye.value("strengths", json::object());
    for (auto& [muscle, value] : con.items()) {
        double v = 0, s = 1;
        if (!c.number(con, muscle.c_str(), where + ".contractions", &v)) continue;
        if (!c.number(str, muscle.c_str(), where + ".strengths", &s)) continue;
        if (s < -kEps || s > 1 + kEps) c.add(where + ".strengths." + muscle + " is " + std::to_string(s));
        if (v < -s - kEps || v > 1 + kEps)
            c.add(where + ".contractions." + muscle + " is " + std::to_string(v) + ", outside [-" +
                  std::to_string(s) + ", 1]");
    }
    const char* pairs[][2] = {{"MedialRectus", "LateralRectus"},
                              {"SuperiorRectus", "InferiorRectus"},
                              {"SuperiorOblique", "InferiorOblique"}};
    for (auto& p : pairs) {
        auto a = con.find(p[0]), b = con.find(p[1]);
        if (a == con.end() || b == con.end() || !a->is_number() || !b->is_number()) continue;
        if (std::abs(a->get<double>() + b->get<double>()) > kEps)
            c.add(where + ": " + p[0] + " " + a->dump() + " and " + p[1] + " " + b->dump() + " are not opposite");
    }
    for (const char* k : {"rotation", "euler", "gaze"}) c.numbers(eye, k, where);
    if (auto r = eye.find("rotation"); r != eye.end() && r->is_array() && r->size() == 4) {
        double n = 0;
        bool finite = true;
        for (auto& q : *r) {
            if (!q.is_number()) finite = false;
            else n += q.get<double>() * q.get<double>();
        }
        if (finite && std::abs(std::sqrt(n) - 1) > kEps)
            c.add(where + ".rotation " + r->dump() + " is not a unit quaternion");
    }
    double lid = 0, pupil = 0;
    // The lid rides up with an up-gaze (negative angles) and closes at 30 degrees.
    if (c.number(eye, "lidAngle", where, &lid) && (lid < -30 - kEps || lid > 30 + kEps))
        c.add(where + ".lidAngle is " + std::to_string(lid) + ", outside [-30, 30]");
    if (c.number(eye, "pupil", where, &pupil) && (pupil < -kEps || pupil > 100 + kEps))
        c.add(where + ".pupil is " + std::to_string(pupil) + ", outside [0, 100]");
}

} // namespace

std::vector<std::string> replyFaults(const std::string& line) {
    std::vector<std::string> faults;
    if (line.find('\n') != std::string::npos) faults.push_back("the reply spans more than one line");
    nlohmann::json r = nlohmann::json::parse(line, nullptr, false);
    if (r.is_discarded()) {
        faults.push_back("the reply is not JSON: " + line.substr(0, 200));
        return faults;
    }
    if (!r.is_object() || !r.contains("ok") || !r["ok"].is_boolean()) {
        faults.push_back("the reply has no boolean \"ok\": " + line.substr(0, 200));
        return faults;
    }
    if (!r["ok"].get<bool>() && (!r.contains("error") || !r["error"].is_string() || r["error"].get<std::string>().empty()))
        faults.push_back("a refusal without an error sentence: " + line.substr(0, 200));
    return faults;
}

std::vector<std::string> stateFaults(const json& state) {
    Collector c;
    if (!state.is_object() || !state.value("ok", false)) {
        c.add("state was refused: " + state.dump().substr(0, 200));
        return c.faults;
    }
    if (auto eyes = state.find("eyes"); eyes != state.end())
        for (auto& [side, eye] : eyes->items()) checkEye(eye, "eyes." + side, c);
    if (auto cam = state.find("camera"); cam != state.end()) {
        c.numbers(*cam, "position", "camera");
        c.numbers(*cam, "pivotEuler", "camera");
        for (const char* k : {"zoom", "zoomMin", "zoomMax"}) c.number(*cam, k, "camera");
    }
    if (auto flags = state.find("flags"); flags != state.end()) c.numbers(*flags, "eyeSpoofPosition", "flags");
    if (auto tool = state.find("tool"); tool != state.end() && tool->is_object())
        c.numbers(*tool, "localPosition", "tool");
    if (auto lights = state.find("lights"); lights != state.end())
        for (auto& [group, list] : lights->items())
            for (size_t i = 0; i < list.size(); ++i)
                if (!list[i].is_number()) c.add("lights." + group + "[" + std::to_string(i) + "] is " + list[i].dump());
    return c.faults;
}

} // namespace fuzz
