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

// ---- Writing ------------------------------------------------------------------------------------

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

// ---- Reading ------------------------------------------------------------------------------------

// The first fault found; the reading goes on with neutral values, and the result is dropped.
struct Reader {
    std::string fault;
    void refuse(std::string why) {
        if (fault.empty()) fault = std::move(why);
    }
    bool failed() const { return !fault.empty(); }
};

std::string field(std::string_view key) {
    return "the field \"" + std::string(key) + "\"";
}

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

PalsySet readPalsies(Reader& in, std::string_view key, std::string_view list) {
    PalsySet s = 0;
    forEachItem(list, [&](std::string_view item) {
        const auto it = std::find_if(std::begin(kPalsyCodes), std::end(kPalsyCodes),
                                     [&](const PalsyCode& c) { return c.code == item; });
        if (it == std::end(kPalsyCodes))
            in.refuse(field(key) + " names no palsy");
        else if (hasPalsy(s, it->nerve))
            in.refuse(field(key) + " names a palsy twice");
        else
            s |= palsyBit(it->nerve);
    });
    return s;
}

MuscleStrengths readStrengths(Reader& in, std::string_view key, std::string_view list) {
    MuscleStrengths s{1, 1, 1, 1, 1, 1};
    std::array<bool, 6> seen{};
    forEachItem(list, [&](std::string_view item) {
        if (item.size() < 3) return in.refuse(field(key) + " holds a malformed strength");
        const auto it = std::find(std::begin(kMuscleCodes), std::end(kMuscleCodes), item.substr(0, 2));
        if (it == std::end(kMuscleCodes)) return in.refuse(field(key) + " names no muscle");
        const std::size_t i = std::size_t(it - std::begin(kMuscleCodes));
        if (seen[i]) return in.refuse(field(key) + " names a muscle twice");
        seen[i] = true;
        const std::optional<int> p = smallNumber(item.substr(2), false);
        if (!p || *p > 100) return in.refuse(field(key) + " holds a strength outside 0 to 100");
        s[i] = float(*p) / 100.f;
    });
    return s;
}

// The one letter of `allowed` that `value` is, or 0.
char oneLetter(Reader& in, std::string_view key, std::string_view value, std::string_view allowed) {
    if (value.size() != 1 || allowed.find(value[0]) == std::string_view::npos) {
        in.refuse(field(key) + " must be one of \"" + std::string(allowed) + "\"");
        return 0;
    }
    return value[0];
}

std::optional<CaseState> readFragment(Reader& in, std::string_view fragment) {
    if (fragment.size() > kMaxCaseFragment) {
        in.refuse("the link is too long");
        return std::nullopt;
    }
    for (char c : fragment)
        if (!((c >= 'a' && c <= 'z') || isDigit(c) || c == '=' || c == '&' || c == ',' || c == '-')) {
            in.refuse("the link holds characters a case link never has");
            return std::nullopt;
        }

    constexpr std::string_view kKeys[] = {"v", "r", "l", "rs", "ls", "m", "f", "w", "t", "q"};
    std::array<std::optional<std::string_view>, std::size(kKeys)> fields;
    auto slotOf = [&](std::string_view key) -> std::optional<std::string_view>* {
        const auto k = std::find(std::begin(kKeys), std::end(kKeys), key);
        return k == std::end(kKeys) ? nullptr : &fields[std::size_t(k - std::begin(kKeys))];
    };
    std::string_view rest = fragment;
    while (!in.failed()) {
        const std::size_t amp = rest.find('&');
        const std::string_view pair = rest.substr(0, amp);
        const std::size_t eq = pair.find('=');
        const std::string_view key = pair.substr(0, eq), value = eq == std::string_view::npos ? "" : pair.substr(eq + 1);
        auto* slot = eq == std::string_view::npos || eq == 0 ? nullptr : slotOf(key);
        if (eq == std::string_view::npos || eq == 0)
            in.refuse("the link is not a case link");
        else if (!slot)
            in.refuse("the link has a field no case link has");
        else if (*slot)
            in.refuse("the link repeats " + field(key));
        else if (value.empty())
            in.refuse(field(key) + " is empty");
        else
            *slot = value;
        if (amp == std::string_view::npos) break;
        rest.remove_prefix(amp + 1);
    }
    if (in.failed()) return std::nullopt;

    const auto version = *slotOf("v");
    if (!version) {
        in.refuse("the link is not a case link");
        return std::nullopt;
    }
    const std::optional<int> v = smallNumber(*version, false);
    if (!v)
        in.refuse("the link's version is not a number");
    else if (*v > kCaseLinkVersion)
        in.refuse("the link was made by a newer version of Lorvane");
    else if (*v != kCaseLinkVersion)
        in.refuse("the link's version is unknown");
    if (in.failed()) return std::nullopt;

    CaseState s;
    if (auto r = *slotOf("r")) s.right.palsies = readPalsies(in, "r", *r);
    if (auto l = *slotOf("l")) s.left.palsies = readPalsies(in, "l", *l);
    if (auto rs = *slotOf("rs")) s.right.strengths = readStrengths(in, "rs", *rs);
    if (auto ls = *slotOf("ls")) s.left.strengths = readStrengths(in, "ls", *ls);
    if (auto m = *slotOf("m"))
        s.model = oneLetter(in, "m", *m, "cs") == 's' ? MotilityModel::models::Seed : MotilityModel::models::Clinical;
    if (auto f = *slotOf("f")) {
        const char c = oneLetter(in, "f", *f, "arl");
        s.fixing = c == 'r' ? FC::Right : c == 'l' ? FC::Left : FC::Auto;
    }
    if (auto w = *slotOf("w")) {
        const char c = oneLetter(in, "w", *w, "rmp");
        s.view = c == 'm' ? Mode::MuscleView : c == 'p' ? Mode::Pupils : Mode::Regular;
    }
    if (auto t = *slotOf("t")) {
        const std::optional<int> tilt = smallNumber(*t, true);
        if (!tilt || std::abs(*tilt) > int(MotilityModel::kMaxHeadRoll))
            in.refuse("the head tilt must be a whole number of degrees from -60 to 60");
        else
            s.headTilt = float(*tilt);
    }
    if (auto q = *slotOf("q")) s.quiz = oneLetter(in, "q", *q, "01") == '1';
    if (in.failed()) return std::nullopt;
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
    Reader in;
    result.state = readFragment(in, fragment);
    result.reason = in.fault;
    return result;
}

} // namespace app
