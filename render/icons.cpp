#include "render/icons.hpp"

namespace render {

const std::vector<std::string_view>& iconNames() {
    // In the order of the shader's icon numbers, from 1.
    static const std::vector<std::string_view> names = {
        "plus",         "minus",    "close",         "check",        "arrow-right",  "arrow-down",
        "arrow-left",   "arrow-up", "chevron-right", "chevron-down", "chevron-left", "chevron-up",
        "play",         "pause",    "menu",          "disc",         "ring",         "star",
        "star-outline", "heart",    "info",          "eye",          "sliders",      "muscle",
        "flashlight",   "blink",    "reset",         "recenter",     "feedback",     "pupil",
        "occluder",     "prism-base-down", "prism-base-up", "prism-base-left", "prism-base-right",
        "grid",         "double"};
    return names;
}

int iconId(std::string_view name) {
    const auto& names = iconNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return int(i) + 1;
    return -1;
}

} // namespace render
