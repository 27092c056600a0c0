// What must hold of the driver's answers and of the app's state whatever commands came before:
// shared by the command fuzzer, the soak run and the tests.
//
// - replyFaults: a reply is one line of JSON holding one object with a boolean "ok"; a refusal
//   carries a non-empty "error" sentence. The line is read by a JSON parser other than the
//   driver's, so that text the driver writes wrongly and reads back alike is caught.
// - stateFaults: the `state` reply holds no NaN or infinity (the driver writes those as null) in
//   the eyes' contractions, strengths, rotations, gaze, lid and pupil or in the camera, and the
//   eye model's invariants hold: each contraction within [-strength, 1], the two muscles of a
//   pair opposite, strengths within [0, 1], unit rotations, the lid between open and closed, the
//   pupil's blend weight within [0, 100].
//
// Each returns one sentence per fault found, empty when all is well.
#pragma once

#include "driver/json_util.hpp"

#include <string>
#include <vector>

namespace fuzz {

std::vector<std::string> replyFaults(const std::string& replyLine);
std::vector<std::string> stateFaults(const lv::driver::json& state);

} // namespace fuzz
