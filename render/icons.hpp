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

// The number of a named icon (from 1), -1 for an unknown name.
int iconId(std::string_view name);
const std::vector<std::string_view>& iconNames();

// An icon's signed distance at (x, y) of its unit box (-1..1, y up), negative inside; icons stay
// within the box.
float iconDistance(int id, float x, float y);

// Icons are drawn from a distance atlas, as glyphs are: each in a square cell of kIconCell x
// kIconCell texels spanning +-kIconCellReach of its unit box (room for the pixel of soft edge
// around a small icon), rows from the top. A texel holds 128 - distance * kIconDistanceScale,
// clamped to 0..255: some three texels either side of the outline, where a drawn pixel's
// coverage is worked out, and far outside beyond (so that a cell's border never shows).
constexpr int kIconCell = 80;
constexpr float kIconCellReach = 1.25f;
constexpr float kIconDistanceScale = 1280.f;
void bakeIcon(int id, unsigned char* cell, int stride);

} // namespace render
