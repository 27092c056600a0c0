// The icons an interface Image can name (Image::Shape::Icon, Image::icon). Each is drawn as a
// signed-distance shape inscribed in the image's rectangle and tinted by its colour:
//   plus, minus, close, check, arrow-right, arrow-down, arrow-left, arrow-up, chevron-right,
//   chevron-down, chevron-left, chevron-up, play, pause, menu, disc, ring, star, star-outline,
//   heart, info, eye, sliders, muscle (an eyeball and its muscles), flashlight (a pen torch),
//   blink (a closed eye), reset (a circular arrow), recenter (a crosshair), feedback (a speech
//   bubble with a star), pupil (an eye with a wide pupil under rays of light).
#pragma once

#include <string_view>
#include <vector>

namespace render {

// The shader's number of a named icon, -1 for an unknown name.
int iconId(std::string_view name);
const std::vector<std::string_view>& iconNames();

} // namespace render
