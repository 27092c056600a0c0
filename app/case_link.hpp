// A case as a link: the fragment of the app's address that opens the app showing that case.
//
// The format, version 1 (docs/automation.md, "Cases and links", is the reference):
//   ADDRESS#v=1&r=PALSIES&l=PALSIES&rs=STRENGTHS&ls=STRENGTHS&m=MODEL&f=FIXING&w=VIEW&t=TILT&q=1
// - Fields are `key=value`, joined by `&`, each at most once, in any order; `v=1` is required.
//   Every other field may be left out and then takes its default (shown in brackets): `r`, `l`
//   the right and left eye's palsies [none], a comma-separated list of `3c` (CN III complete,
//   pupil spared), `3cp` (complete, pupil involved), `3i` (partial, pupil spared), `3ip` (partial,
//   pupil involved), `4` (CN IV), `6` (CN VI); `rs`, `ls` the strengths below 100 % of the muscles
//   no palsy holds [all full], a comma-separated list of a muscle (`mr`, `lr`, `sr`, `ir`, `so`,
//   `io`) followed by a whole percent (0 to 100); `m` the model, `c` clinical or `s` seed [c];
//   `f` the fixing eye, `a` automatic, `r` right, `l` left [a]; `w` the view, `r` regular, `m`
//   muscles, `p` pupils [r]; `t` the head tilt in whole degrees towards the right shoulder, -60
//   to 60 [0]; `q` the quiz flag, `1` for a quiz link whose answer stays hidden until the student
//   answers [0].
// - The writer leaves out every field at its default and writes the lists in a fixed order, so
//   one state has one link. Strengths are rounded to whole percent and the tilt to whole
//   degrees: a link restores the state to that precision.
// - The reader is strict: a fragment longer than kMaxCaseFragment characters, a character outside
//   `a-z 0-9 = & , -`, an unknown or repeated field, a value outside its list or range, a number
//   of more than three digits, or a version other than 1 refuses the whole link. Nothing is
//   half applied; the reason is a short English sentence for the driver and the log.
//
// What it does not do: it touches no scene object (cases.hpp applies a state) and does not
// percent-decode: a fragment that a browser escaped is outside the alphabet and refused.
#pragma once

#include "app/cases.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace app {

constexpr std::size_t kMaxCaseFragment = 256;
constexpr int kCaseLinkVersion = 1;

// The fragment (without "#") of this state.
std::string caseFragment(const CaseState& state);
// address + "#" + the fragment; any fragment of `address` is replaced.
std::string caseLink(const CaseState& state, std::string_view address);

struct CaseLinkResult {
    std::optional<CaseState> state; // set when the link was accepted
    std::string reason;             // why not, when it was refused
    bool hadCase = false;           // the link carried a fragment at all
};

// Reads a whole link, or a fragment with or without its "#". A link without a fragment (or with
// an empty one) is refused with hadCase false: the app opens as usual without a notice.
CaseLinkResult parseCaseLink(std::string_view link);

} // namespace app
