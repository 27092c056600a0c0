#include "tools/lorvane-fuzz/fuzzer.hpp"

#include "tools/lorvane-fuzz/checks.hpp"

#include <cmath>
#include <cstdio>
#include <set>

namespace fuzz {

using lv::driver::json;

namespace {

const std::vector<std::string> kMuscles = {"MedialRectus",   "LateralRectus",   "SuperiorRectus", "InferiorRectus",
                                           "SuperiorOblique", "InferiorOblique", "Levator",        "Null"};
const std::vector<std::string> kNerves = {"CNII", "CNIIIFullNoPup", "CNIIIFullPup", "CNIIIPartialNoPup",
                                          "CNIIIPartialPup", "CNIV", "CNVI"};
const std::vector<std::string> kOtherNames = {"Regular", "MuscleView", "Pupils", "Top", "Bottom", "Middle",
                                              "Preserve", "Full", "Half", "OneFourth", "ThreeFourths",
                                              "Default", "Muscle View", "Scrolling", "FadingIn"};
const std::vector<std::string> kOps = {"step", "pointer", "press", "drag", "set", "call", "tree", "find",
                                       "get", "state", "log", "http", "http.reply", "kv", "kv.set", "clock",
                                       "opened", "network", "screenshot", "cases", "case", "link", "open", "shared"};
// Numbers that sit on the edges of the types they become.
const std::vector<std::string> kEdgeNumbers = {
    "0", "-0", "1", "-1", "0.5", "1e39", "-1e39", "3.4028235e38", "3.4028236e38", "-3.4028235e38", "3.5e38",
    "1e308", "1.7976931348623157e308", "-1.7976931348623157e308", "1e-46", "-1e-46", "1e-45", "1.4e-45",
    "1.17549435e-38", "1e-320", "5e-324", "4.9e-324", "18446744073709551615", "18446744073709551616",
    "9223372036854775807", "9223372036854775808", "-9223372036854775808", "-9223372036854775809",
    "2147483647", "2147483648", "-2147483648", "-2147483649", "4294967295", "9007199254740993", "1e400",
    "-1e400", "1e-400", "0.000000000000000000000000000001", "123456789012345678901234567890", "1E5", "1e+2",
    "-0.0", "0.1", "1e6", "-1e6", "1000001", "3600", "3600.0001", "1e-6", "9.9e-7", "86400"};

} // namespace

CommandFuzzer::CommandFuzzer(lv::driver::Driver& driver, uint64_t seed) : driver_(driver), rng_(seed) {
    learn();
}

std::string CommandFuzzer::send(const std::string& line) {
    return driver_.handleLineToText(line);
}

// What the fuzzer can name: every object path, the controls among them, every component class
// with the operations `call` reaches on it.
void CommandFuzzer::learn() {
    json tree = json::parse(send(R"({"op":"tree"})"));
    std::set<std::string> classes;
    for (auto& n : tree["nodes"]) {
        const std::string p = n["path"].get<std::string>();
        paths_.push_back(p);
        for (auto& c : n["components"]) {
            const std::string cls = c.get<std::string>();
            classes.insert(cls);
            if (cls == "Slider") sliders_.push_back(p);
            if (cls == "Toggle") toggles_.push_back(p);
            if (cls == "TextInput") inputs_.push_back(p);
            if (cls == "Button" || cls == "Slider" || cls == "Toggle" || cls == "TextInput") controls_.push_back(p);
            auto methods = driver_.bindings().methodsOf(cls);
            if (!methods.empty()) targets_.push_back({p + "#" + cls, methods});
        }
    }
    for (const std::string& cls : classes) {
        auto methods = driver_.bindings().methodsOf(cls);
        if (!methods.empty()) targets_.push_back({cls, methods});
    }
    auto eye = driver_.bindings().methodsOf("Eye");
    targets_.push_back({"Eye:right", eye});
    targets_.push_back({"Eye:left", eye});
    if (paths_.empty()) paths_.push_back("Canvas");
    if (controls_.empty()) controls_ = paths_;
}

void CommandFuzzer::noteExponent(double v) {
    if (v == 0 || !std::isfinite(v)) return;
    int e = int(std::floor(std::log10(std::abs(v))));
    if (figures_.minExponent == 0 && figures_.maxExponent == 0) figures_.minExponent = figures_.maxExponent = e;
    figures_.minExponent = std::min(figures_.minExponent, e);
    figures_.maxExponent = std::max(figures_.maxExponent, e);
}

// ---- values -------------------------------------------------------------------------------------

std::string CommandFuzzer::number() {
    const int r = upTo(99);
    char buf[64];
    if (r < 30) { // small and ordinary
        double v = std::uniform_real_distribution<double>(-2, 2)(rng_);
        std::snprintf(buf, sizeof buf, "%.6g", v);
        noteExponent(v);
        return buf;
    }
    if (r < 50) return kEdgeNumbers[size_t(upTo(int(kEdgeNumbers.size()) - 1))];
    if (r < 60) return integer();
    // Anywhere in the double range, denormals included: a random sign, mantissa and exponent.
    double mantissa = std::uniform_real_distribution<double>(1, 10)(rng_);
    int exponent = std::uniform_int_distribution<int>(-323, 308)(rng_);
    double v = mantissa * std::pow(10.0, exponent);
    if (!std::isfinite(v)) v = 1.7976931348623157e308;
    if (chance(0.5)) v = -v;
    noteExponent(v);
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

std::string CommandFuzzer::integer() {
    const int r = upTo(9);
    if (r < 6) return std::to_string(upTo(40) - 5);
    if (r < 8) return std::to_string(std::uniform_int_distribution<long long>()(rng_));
    return std::to_string(std::uniform_int_distribution<unsigned long long>()(rng_));
}

std::string CommandFuzzer::screenNumber(bool x) {
    const lv::Clock& c = driver_.world().clock;
    double extent = x ? c.screenWidth : c.screenHeight;
    if (chance(0.9)) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2f", std::uniform_real_distribution<double>(-20, extent + 20)(rng_));
        return buf;
    }
    return number();
}

std::string CommandFuzzer::text() {
    const int r = upTo(19);
    if (r < 8) return json(pick(paths_)).dump();
    if (r < 11) return json(pick(kMuscles)).dump();
    if (r < 12) return json(pick(kNerves)).dump();
    if (r < 13) return "\"\"";
    if (r < 14) return json(std::string(size_t(upTo(3000)), 'x')).dump();
    if (r < 15) return "\"\\u0000\\ud800 \\u00e9 \\n\\t\\\"\"";  // a lone surrogate: malformed
    if (r < 16) return "\"\xff\xfe bytes\"";                       // not UTF-8
    if (r < 17) return json(pick(paths_) + "/").dump();
    if (r < 18) return json(pick(kOtherNames)).dump();
    return json("https://" + std::string(chance(0.5) ? "" : "host:")).dump();
}

std::string CommandFuzzer::deepValue() {
    ++figures_.deepValues;
    const int depth = chance(0.5) ? upTo(80) : upTo(100000);
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
        bool obj = chance(0.5);
        open += obj ? "{\"a\":" : "[";
        close += obj ? '}' : ']';
    }
    std::string s = open + "1";
    for (auto it = close.rbegin(); it != close.rend(); ++it) s += *it;
    return s;
}

std::string CommandFuzzer::anyValue(int depth) {
    const int r = upTo(19);
    if (r < 6) return number();
    if (r < 10) return text();
    if (r < 12) return chance(0.5) ? "true" : "false";
    if (r < 13) return "null";
    if (r < 14 && depth < 3) return deepValue();
    if (r < 17 && depth < 3) {
        std::string s = "[";
        for (int i = 0, n = upTo(4); i < n; ++i) s += (i ? "," : "") + anyValue(depth + 1);
        return s + "]";
    }
    if (depth < 3) return "{\"k\":" + anyValue(depth + 1) + "}";
    return "0";
}

std::string CommandFuzzer::path() {
    const int r = upTo(19);
    if (r < 15) return json(pick(paths_)).dump();
    if (r < 17) return json(pick(paths_) + "/Nope").dump();
    return anyValue();
}

std::string CommandFuzzer::point() {
    if (chance(0.85)) return "[" + screenNumber(true) + "," + screenNumber(false) + "]";
    if (chance(0.5)) return "[" + number() + "," + number() + "]";
    return anyValue();
}

// ---- commands -----------------------------------------------------------------------------------

std::string CommandFuzzer::pointerCommand(int id, const char* phase, const std::string& x, const std::string& y) {
    ++figures_.pointerEvents;
    return std::string(R"({"op":"pointer","phase":")") + phase + R"(","x":)" + x + R"(,"y":)" + y +
           R"(,"id":)" + std::to_string(id) + "}";
}

std::string CommandFuzzer::step() {
    std::string s = R"({"op":"step")";
    const int r = upTo(19);
    if (r < 14) s += ",\"frames\":" + std::to_string(upTo(3) + 1);
    else if (r < 16) s += ",\"frames\":" + std::to_string(upTo(90));
    else if (r < 18) s += ",\"frames\":" + integer();
    if (chance(0.25)) s += ",\"dt\":" + (chance(0.5) ? std::string(chance(0.5) ? "0.001" : "0.1") : number());
    if (chance(0.03)) s += ",\"speed\":2";
    return s + "}";
}

std::string CommandFuzzer::press() {
    std::string s = R"({"op":"press","path":)" + (chance(0.8) ? json(pick(controls_)).dump() : path());
    if (chance(0.1)) s += ",\"dt\":" + number();
    return s + "}";
}

std::string CommandFuzzer::drag() {
    std::string s = R"({"op":"drag")";
    const int r = upTo(9);
    if (r < 5) s += ",\"from\":" + point();
    else if (r < 8) s += ",\"path\":" + (chance(0.8) ? json(pick(controls_)).dump() : path());
    else if (r < 9) s += ",\"from\":" + point() + ",\"path\":" + path();
    if (chance(0.95)) s += ",\"to\":" + point();
    if (chance(0.5)) s += ",\"frames\":" + (chance(0.8) ? std::to_string(upTo(12) + 1) : integer());
    if (chance(0.1)) s += ",\"dt\":" + number();
    return s + "}";
}

std::string CommandFuzzer::set() {
    std::string target;
    const int r = upTo(9);
    if (r < 4 && !sliders_.empty()) target = json(pick(sliders_)).dump();
    else if (r < 6 && !toggles_.empty()) target = json(pick(toggles_)).dump();
    else if (r < 7 && !inputs_.empty()) target = json(pick(inputs_)).dump();
    else target = path();
    std::string value;
    const int v = upTo(9);
    if (v < 4) value = number();
    else if (v < 6) value = chance(0.5) ? "true" : "false";
    else if (v < 7) value = text();
    else value = anyValue();
    std::string s = R"({"op":"set","path":)" + target;
    if (chance(0.95)) s += ",\"value\":" + value;
    return s + "}";
}

std::string CommandFuzzer::argFor(char kind) {
    switch (kind) {
    case 'm': return json(pick(kMuscles)).dump();
    case 'n': return json(pick(kNerves)).dump();
    case 'e': return json(pick(kOtherNames)).dump();
    case 'f': return number();
    case 'i': return integer();
    case 'b': return chance(0.5) ? "true" : "false";
    case 'p': return json(pick(paths_)).dump();
    case '2': return point();
    case '3': return "[" + number() + "," + number() + "," + number() + "]";
    case 'l': {
        std::string s = "[";
        for (int i = 0, n = upTo(4); i < n; ++i) s += (i ? "," : "") + json(pick(kMuscles)).dump();
        return s + "]";
    }
    default: return anyValue();
    }
}

std::string CommandFuzzer::call() {
    const auto& [target, methods] = targets_[size_t(upTo(int(targets_.size()) - 1))];
    std::string method = pick(methods);
    if (chance(0.03)) method += "x";
    std::string s = R"({"op":"call","target":)" + (chance(0.97) ? json(target).dump() : text()) +
                    R"(,"method":)" + json(method).dump();
    if (chance(0.9)) {
        static const std::string kinds = "mnefibp23la";
        std::string args = "[";
        // Arities of the operations reached lie between 0 and 5; a few more tries the count.
        const int n = chance(0.5) ? upTo(2) : upTo(6);
        // A good share of calls get plausible kinds in plausible places: a muscle, then a number.
        const bool plausible = chance(0.6);
        for (int i = 0; i < n; ++i) {
            char kind = kinds[size_t(upTo(int(kinds.size()) - 1))];
            if (plausible) kind = i == 0 ? (chance(0.5) ? 'm' : kinds[size_t(upTo(9))]) : (chance(0.6) ? 'f' : 'b');
            args += (i ? "," : "") + argFor(kind);
        }
        args += "]";
        s += ",\"args\":" + (chance(0.97) ? args : anyValue());
    }
    return s + "}";
}

std::string CommandFuzzer::looking() {
    switch (upTo(5)) {
    case 0: return chance(0.7) ? R"({"op":"tree","path":)" + path() + "}" : R"({"op":"tree"})";
    case 1: {
        const std::string& p = pick(paths_);
        return R"({"op":"find","name":)" + (chance(0.7) ? json(p.substr(p.rfind('/') + 1)).dump() : anyValue()) + "}";
    }
    case 2: return R"({"op":"get","path":)" + path() + "}";
    case 3: return R"({"op":"state"})";
    case 4: return chance(0.8) ? R"({"op":"log","clear":true})" : R"({"op":"log","clear":)" + anyValue() + "}";
    default: return R"({"op":"state","x":1})";
    }
}

// A case link near a good one: cut short, a character put in or changed, a field repeated, a number
// made huge, or the good link itself; with or without the address and its "#".
std::string CommandFuzzer::caseLink() {
    static const std::vector<std::string> good = {"v=1", "v=1&r=6", "v=1&r=3cp,4,6&l=4", "v=1&ls=mr20&rs=ir0,so45",
                                                  "v=1&m=s&f=l&w=p&t=-12&q=1", "v=1&w=m&t=60"};
    std::string link = pick(good);
    switch (upTo(5)) {
    case 0: link = link.substr(0, size_t(upTo(int(link.size())))); break;
    case 1: link.insert(size_t(upTo(int(link.size()))), 1, char(32 + upTo(94))); break;
    case 2:
        if (!link.empty()) link[size_t(upTo(int(link.size()) - 1))] = char(32 + upTo(94));
        break;
    case 3: link += "&" + link; break;
    case 4: link += "&t=" + integer(); break;
    default: break;
    }
    const int form = upTo(2);
    if (form == 1) link = "#" + link;
    if (form == 2) link = "https://lorvane.app/#" + link;
    return json(link).dump();
}

std::string CommandFuzzer::outside() {
    switch (upTo(10)) {
    case 0: return R"({"op":"http"})";
    case 1: {
        std::string id = !requestIds_.empty() && chance(0.8) ? std::to_string(pick(requestIds_)) : integer();
        std::string s = R"({"op":"http.reply","id":)" + id;
        const int r = upTo(5);
        if (r < 3) s += ",\"body\":" + (chance(0.5) ? "\"" + std::to_string(upTo(3)) + ".5\"" : text());
        else if (r < 5) s += ",\"error\":" + text();
        if (chance(0.4)) s += ",\"status\":" + (chance(0.6) ? std::to_string(100 * upTo(6)) : integer());
        return s + "}";
    }
    case 2: return R"({"op":"kv","key":)" + (chance(0.7) ? std::string("\"Last Feedback\"") : text()) + "}";
    case 3:
        return R"({"op":"kv.set","key":)" + (chance(0.7) ? std::string("\"Last Feedback\"") : text()) +
               R"(,"value":)" + (chance(0.5) ? std::string("\"01/01/2018\"") : text()) + "}";
    case 4: {
        char buf[64];
        std::snprintf(buf, sizeof buf, "\"%04d-%02d-%02dT%02d:%02d:%02d\"", upTo(10000), upTo(13), upTo(32), upTo(25),
                      upTo(60), upTo(61));
        return R"({"op":"clock","local":)" + std::string(chance(0.9) ? buf : text()) + "}";
    }
    case 5: return R"({"op":"opened"})";
    case 6: return R"({"op":"network","reachable":)" + std::string(chance(0.5) ? "true" : "false") + "}";
    case 7: return R"({"op":"screenshot","file":)" + text() + "}";
    case 8: return R"({"op":"open","link":)" + (chance(0.9) ? caseLink() : anyValue()) + "}";
    case 9:
        return R"({"op":"case","name":)" +
               (chance(0.8) ? json(pick(std::vector<std::string>{"healthy", "right-abducens", "bilateral-trochlear",
                                                                  "right-cavernous-sinus", "left-medial-rectus"}))
                                  .dump()
                            : text()) +
               "}";
    default: return json({{"op", pick(std::vector<std::string>{"link", "cases", "shared"})}}).dump();
    }
}

std::string CommandFuzzer::garbage() {
    switch (upTo(9)) {
    case 0: return "";
    case 1: return "{";
    case 2: return "{\"op\":\"step\"" + std::string(size_t(upTo(5)), ',');
    case 3: return deepValue();
    case 4: return "{\"op\":" + deepValue() + "}";
    case 5:
        ++figures_.longLines;
        return "{\"op\":\"find\",\"name\":\"" + std::string(lv::driver::kMaxLineBytes + size_t(upTo(100)), 'n') + "\"}";
    case 6: return "{\"op\":" + json(pick(kOps)).dump() + "," + anyValue() + "}";
    case 7: return json(pick(kOps)).dump();
    case 8: return "{\"op\":\"step\"}{\"op\":\"step\"}";
    default: return "\xff\xfe{\"op\":\"state\"}";
    }
}

std::string CommandFuzzer::next() {
    if (!pending_.empty()) {
        std::string s = pending_.front();
        pending_.pop_front();
        return s;
    }
    const int r = upTo(99);
    if (r < 14) {
        // A storm: fingers down, moving and up over a few frames, ids mostly small.
        const int fingers = upTo(3) + 1, moves = upTo(12) + 1;
        std::vector<int> ids;
        for (int f = 0; f < fingers; ++f) ids.push_back(chance(0.9) ? f : upTo(30) - 2);
        for (int id : ids) pending_.push_back(pointerCommand(id, "down", screenNumber(true), screenNumber(false)));
        for (int m = 0; m < moves; ++m) {
            for (int id : ids)
                if (chance(0.8)) pending_.push_back(pointerCommand(id, "move", screenNumber(true), screenNumber(false)));
            if (chance(0.7)) pending_.push_back(R"({"op":"step"})");
        }
        for (int id : ids)
            if (chance(0.9)) pending_.push_back(pointerCommand(id, "up", screenNumber(true), screenNumber(false)));
        pending_.push_back(R"({"op":"step"})");
        return next();
    }
    if (r < 18) {
        static const char* phases[] = {"down", "move", "up", "hover"};
        std::string s = R"({"op":"pointer","phase":")" + std::string(phases[upTo(3)]) + "\"";
        if (chance(0.95)) s += ",\"x\":" + (chance(0.7) ? screenNumber(true) : anyValue());
        if (chance(0.95)) s += ",\"y\":" + (chance(0.7) ? screenNumber(false) : anyValue());
        if (chance(0.5)) s += ",\"id\":" + (chance(0.6) ? std::to_string(upTo(4) - 1) : integer());
        ++figures_.pointerEvents;
        return s + "}";
    }
    if (r < 32) return step();
    if (r < 40) return press();
    if (r < 47) return drag();
    if (r < 55) return set();
    if (r < 77) return call();
    if (r < 85) return looking();
    if (r < 93) return outside();
    if (r < 97) return garbage();
    // Any op with any fields.
    std::string s = "{\"op\":" + (chance(0.9) ? json(pick(kOps)).dump() : anyValue());
    for (int i = 0, n = upTo(3); i < n; ++i)
        s += ",\"" + std::string(chance(0.5) ? "path" : chance(0.5) ? "x" : "frames") + "\":" + anyValue();
    return s + "}";
}

Outcome CommandFuzzer::run(long long count, const std::function<void(const Figures&)>& progress) {
    Outcome out;
    std::vector<std::string> batch;
    auto fail = [&](const std::string& fault) {
        out.ok = false;
        out.fault = fault;
        out.recent = batch;
        out.figures = figures_;
        return out;
    };
    while (figures_.commands < count) {
        batch.clear();
        const int size = 20 + upTo(80);
        for (int i = 0; i < size && figures_.commands < count; ++i) {
            std::string line = next();
            batch.push_back(line);
            std::string reply = send(line);
            ++figures_.commands;
            if (auto faults = replyFaults(reply); !faults.empty()) return fail(faults.front() + "\nafter: " + line.substr(0, 300));
            json r = json::parse(reply);
            if (r["ok"].get<bool>()) {
                ++figures_.accepted;
                if (r.contains("frame") && line.find("\"step\"") != std::string::npos) figures_.frames = r["frame"].get<long long>();
            } else {
                ++figures_.refused;
            }
            if (line.find("\"op\":\"http\"}") != std::string::npos && r.contains("requests")) {
                requestIds_.clear();
                for (auto& q : r["requests"])
                    if (!q["done"].get<bool>()) requestIds_.push_back(q["id"].get<long long>());
            }
            if (driver_.quitRequested()) return fail("a command other than quit ended the driver: " + line);
        }
        json state = json::parse(send(R"({"op":"state"})"));
        ++figures_.stateChecks;
        figures_.frames = state.value("frame", figures_.frames);
        if (auto faults = stateFaults(state); !faults.empty()) {
            std::string all;
            for (auto& f : faults) all += f + "\n";
            return fail(all);
        }
        if (progress) progress(figures_);
    }
    out.figures = figures_;
    return out;
}

} // namespace fuzz
