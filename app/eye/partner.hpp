// The right eye's partner in the rig: the Eye on "left eye parent/eyeball_left_j", beside the
// right eye's own parent. The one lookup of it, for what the right eye passes on (a blink, a
// reset).
#pragma once

#include "app/eye.hpp"
#include "engine/world.hpp"

namespace app {

// The left eye beside `right`; nullptr, with a fault that names the path, when there is none.
inline Eye* leftEyeBeside(Eye& right) {
    constexpr const char* kPath = "left eye parent/eyeball_left_j";
    lv::GameObject* grandparent = right.gameObject().parent() ? right.gameObject().parent()->parent() : nullptr;
    lv::GameObject* leftObj = grandparent ? grandparent->find(kPath) : nullptr;
    Eye* left = leftObj ? leftObj->getComponent<Eye>() : nullptr;
    if (left && left != &right && !left->isRightEye) return left;
    right.world().log.fault("Eye on " + right.gameObject().path(), std::string(kPath) + " not found");
    return nullptr;
}

} // namespace app
