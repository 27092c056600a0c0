// Sections: the codes | writing | reading.
#include "app/case_link.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace app {

namespace {

using N = cranialNerves;
using FC = MotilityModel::fixingChoices;
using Mode = GameManager::gameMode;

struct PalsyCode {
    cranialNerves nerve;
    std::string_view code;
};
constexpr PalsyCode kPalsyCodes[] = {{N::CNIIIFullNoPup, "3c"}, {N::CNIIIFullPup, "3cp"},
                                     {N::CNIIIPartialNoPup, "3i"}, {N::CNIIIPartialPup, "3ip"},
                                     {N::CNIV, "4"},            {N::CNVI, "6"}};
// In eyeMuscles order.
constexpr std::string_view kMuscleCodes[] = {"mr", "lr", "sr", "ir", "so", "io"};

int percentOf(float strength) {
    return int(std::lround(std::clamp(strength, 0.f, 1.f) * 100.f));
}

// ---------------------------------------------------------------------------------------------
// Writing

std::string palsyList(PalsySet s) {
    std::string out;
    for (const PalsyCode& c : kPalsyCodes)
        if (hasPalsy(s, c.nerve)) out += (out.empty() ? "" : ",") + std::string(c.code);
    return out;
}

std::string strengthList(const EyeCase& e) {
    std::string out;
    for (std::size_t i = 0; i < e.strengths.size(); ++i) {
        const int p = percentOf(e.strengths[i]);
        if (p == 100) continue;
        out += (out.empty() ? "" : ",") + std::string(kMuscleCodes[i]) + std::to_string(p);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Reading

struct Refusal {
    std::string reason;
};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A whole number of one to three digits, optionally negative; nullopt otherwise.
std::optional<int> smallNumber(std::string_view s, bool allowNegative) {
    bool negative = false;
    if (allowNegative && !s.empty() && s.front() == '-') {
        negative = true;
        s.remove_prefix(1);
    }
    if (s.empty() || s.size() > 3 || !std::all_of(s.begin(), s.end(), isDigit)) return std::nullopt;
    int v = 0;
    for (char c : s) v = v * 10 + (c - '0');
    return negative ? -v : v;
}

template <class F>
void forEachItem(std::string_view list, F f) {
    while (true) {
        const std::size_t comma = list.find(',');
        f(list.substr(0, comma));
        if (comma == std::string_view::npos) return;
        list.remove_prefix(comma + 1);
    }
}

PalsySet readPalsies(std::string_view key, std::string_view list) {
    PalsySet s = 0;
    forEachItem(list, [&](std::string_view item) {
        const auto it = std::find_if(std::begin(kPalsyCodes), std::end(kPalsyCodes),
                                     [&](const PalsyCode& c) { return c.code == item; });
        if (it == std::end(kPalsyCodes))
            throw Refusal{"the field \"" + std::string(key) + "\" names no palsy"};
        if (hasPalsy(s, it->nerve)) throw Refusal{"the field \"" + std::string(key) + "\" names a palsy twice"};
        s |= palsyBit(it->nerve);
    });
    return s;
}

MuscleStrengths readStrengths(std::string_view key, std::string_view list) {
    MuscleStrengths s{1, 1, 1, 1, 1, 1};
    std::array<bool, 6> seen{};
    forEachItem(list, [&](std::string_view item) {
        if (item.size() < 3) throw Refusal{"the field \"" + std::string(key) + "\" holds a malformed strength"};
        const auto it = std::find(std::begin(kMuscleCodes), std::end(kMuscleCodes), item.substr(0, 2));
        if (it == std::end(kMuscleCodes))
            throw Refusal{"the field \"" + std::string(key) + "\" names no muscle"};
        const std::size_t i = std::size_t(it - std::begin(kMuscleCodes));
        if (seen[i]) throw Refusal{"the field \"" + std::string(key) + "\" names a muscle twice"};
        seen[i] = true;
        const std::optional<int> p = smallNumber(item.substr(2), false);
        if (!p || *p > 100)
            throw Refusal{"the field \"" + std::string(key) + "\" holds a strength outside 0 to 100"};
        s[i] = float(*p) / 100.f;
    });
    return s;
}

char oneLetter(std::string_view key, std::string_view value, std::string_view allowed) {
    if (value.size() != 1 || allowed.find(value[0]) == std::string_view::npos)
        throw Refusal{"the field \"" + std::string(key) + "\" must be one of \"" + std::string(allowed) + "\""};
    return value[0];
}

CaseState readFragment(std::string_view fragment) {
    if (fragment.size() > kMaxCaseFragment) throw Refusal{"the link is too long"};
    for (char c : fragment)
        if (!((c >= 'a' && c <= 'z') || isDigit(c) || c == '=' || c == '&' || c == ',' || c == '-'))
            throw Refusal{"the link holds characters a case link never has"};

    constexpr std::string_view kKeys[] = {"v", "r", "l", "rs", "ls", "m", "f", "w", "t", "q"};
    std::array<std::optional<std::string_view>, std::size(kKeys)> fields;
    std::string_view rest = fragment;
    while (true) {
        const std::size_t amp = rest.find('&');
        const std::string_view pair = rest.substr(0, amp);
        const std::size_t eq = pair.find('=');
        if (eq == std::string_view::npos || eq == 0) throw Refusal{"the link is not a case link"};
        const std::string_view key = pair.substr(0, eq), value = pair.substr(eq + 1);
        const auto k = std::find(std::begin(kKeys), std::end(kKeys), key);
        if (k == std::end(kKeys)) throw Refusal{"the link has a field no case link has"};
        auto& slot = fields[std::size_t(k - std::begin(kKeys))];
        if (slot) throw Refusal{"the link repeats the field \"" + std::string(key) + "\""};
        if (value.empty()) throw Refusal{"the field \"" + std::string(key) + "\" is empty"};
        slot = value;
        if (amp == std::string_view::npos) break;
        rest.remove_prefix(amp + 1);
    }
    auto get = [&](std::string_view key) {
        return fields[std::size_t(std::find(std::begin(kKeys), std::end(kKeys), key) - std::begin(kKeys))];
    };

    const auto version = get("v");
    if (!version) throw Refusal{"the link is not a case link"};
    const std::optional<int> v = smallNumber(*version, false);
    if (!v) throw Refusal{"the link's version is not a number"};
    if (*v != kCaseLinkVersion)
        throw Refusal{*v > kCaseLinkVersion ? "the link was made by a newer version of Lorvane"
                                            : "the link's version is unknown"};

    CaseState s;
    if (auto r = get("r")) s.right.palsies = readPalsies("r", *r);
    if (auto l = get("l")) s.left.palsies = readPalsies("l", *l);
    if (auto rs = get("rs")) s.right.strengths = readStrengths("rs", *rs);
    if (auto ls = get("ls")) s.left.strengths = readStrengths("ls", *ls);
    if (auto m = get("m")) s.model = oneLetter("m", *m, "cs") == 'c' ? MotilityModel::models::Clinical
                                                                     : MotilityModel::models::Seed;
    if (auto f = get("f")) {
        const char c = oneLetter("f", *f, "arl");
        s.fixing = c == 'r' ? FC::Right : c == 'l' ? FC::Left : FC::Auto;
    }
    if (auto w = get("w")) {
        const char c = oneLetter("w", *w, "rmp");
        s.view = c == 'm' ? Mode::MuscleView : c == 'p' ? Mode::Pupils : Mode::Regular;
    }
    if (auto t = get("t")) {
        const std::optional<int> tilt = smallNumber(*t, true);
        if (!tilt || std::abs(*tilt) > int(MotilityModel::kMaxHeadRoll))
            throw Refusal{"the head tilt must be a whole number of degrees from -60 to 60"};
        s.headTilt = float(*tilt);
    }
    if (auto q = get("q")) s.quiz = oneLetter("q", *q, "01") == '1';
    return s;
}

} // namespace

std::string caseFragment(const CaseState& state) {
    std::string out = "v=" + std::to_string(kCaseLinkVersion);
    auto add = [&](std::string_view key, const std::string& value) {
        if (!value.empty()) out += "&" + std::string(key) + "=" + value;
    };
    add("r", palsyList(state.right.palsies));
    add("l", palsyList(state.left.palsies));
    add("rs", strengthList(state.right));
    add("ls", strengthList(state.left));
    if (state.model == MotilityModel::models::Seed) add("m", "s");
    if (state.fixing != FC::Auto) add("f", state.fixing == FC::Right ? "r" : "l");
    if (state.view != Mode::Regular) add("w", state.view == Mode::MuscleView ? "m" : "p");
    const long tilt = std::lround(std::clamp(state.headTilt, -MotilityModel::kMaxHeadRoll, MotilityModel::kMaxHeadRoll));
    if (tilt != 0) add("t", std::to_string(tilt));
    if (state.quiz) add("q", "1");
    return out;
}

std::string caseLink(const CaseState& state, std::string_view address) {
    return std::string(address.substr(0, address.find('#'))) + "#" + caseFragment(state);
}

CaseLinkResult parseCaseLink(std::string_view link) {
    CaseLinkResult result;
    const std::size_t hash = link.find('#');
    // Text without "#" is taken as a fragment unless it looks like an address.
    std::string_view fragment = link;
    if (hash != std::string_view::npos)
        fragment = link.substr(hash + 1);
    else if (link.find(':') != std::string_view::npos || link.find('/') != std::string_view::npos)
        fragment = {};
    if (fragment.empty()) {
        result.reason = "the link holds no case";
        return result;
    }
    result.hadCase = true;
    try {
        result.state = readFragment(fragment);
    } catch (const Refusal& r) {
        result.reason = r.reason;
    }
    return result;
}

} // namespace app
