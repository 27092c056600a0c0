// The interface's look and the few building blocks every panel uses: one palette, one type family
// with a handful of sizes, rounded surfaces, icon buttons, labelled toggles and sliders.
//
// Units are the Canvas' layout units: the Canvas matches the screen's height to 844 units, so a
// unit is one CSS pixel on a phone held upright (390 x 844 at dpr 3) and about one on a tablet
// held sideways (1180 x 820 at dpr 2). Touch targets are at least kMinTouch units (44 points or more).
//
// Hit testing: a control's own object carries the graphic that catches the pointer (its tag is
// what the controller reads when a touch begins); the graphics drawn inside a control never catch
// the pointer themselves.
#pragma once

#include "engine/object.hpp"
#include "engine/ui/graphics.hpp"

#include <string>

namespace lv {
class Button;
class RectTransform;
class Slider;
class Toggle;
class Semantics;
} // namespace lv

namespace scene::ui {

// Palette.
inline constexpr lv::Color kInk{0.11f, 0.15f, 0.21f, 1};    // text on light surfaces
inline constexpr lv::Color kMuted{0.36f, 0.41f, 0.49f, 1};  // captions
inline constexpr lv::Color kSurface{1, 1, 1, 0.94f};        // panels and buttons
inline constexpr lv::Color kAccent{0.13f, 0.42f, 0.76f, 1}; // active state, fills
inline constexpr lv::Color kTrack{0.80f, 0.85f, 0.91f, 1};  // slider tracks, switched-off boxes
inline constexpr lv::Color kClear{1, 1, 1, 0};              // invisible hit areas
inline constexpr lv::Color kBackdropBottom{0.72f, 0.79f, 0.87f, 1};
inline constexpr lv::Color kBackdropTop{0.93f, 0.95f, 0.98f, 1};

// Type sizes.
inline constexpr float kTitle = 22;
inline constexpr float kHeading = 16;
inline constexpr float kBody = 14;
inline constexpr float kCaption = 12;

inline constexpr float kMinTouch = 48; // 44 points or more on a tablet, where a unit is 0.97 points
inline constexpr float kRadius = 14;

inline constexpr const char* kIgnoreTag = "Eye Tracking Ignore";
inline constexpr const char* kSliderTag = "Eye Tracking Slider";

// A child with a rectangle: anchors, offsets (layout units) and pivot.
lv::GameObject* rect(lv::GameObject& parent, std::string name, lv::Vec2 anchorMin, lv::Vec2 anchorMax,
                     lv::Vec2 offsetMin = {0, 0}, lv::Vec2 offsetMax = {0, 0}, lv::Vec2 pivot = {0.5f, 0.5f});
// Gives an existing object a rectangle.
lv::RectTransform* placeRect(lv::GameObject& o, lv::Vec2 anchorMin, lv::Vec2 anchorMax,
                             lv::Vec2 offsetMin = {0, 0}, lv::Vec2 offsetMax = {0, 0},
                             lv::Vec2 pivot = {0.5f, 0.5f});
// A box of `size` units centred on the anchor point `at` of the parent, moved by `shift`.
lv::RectTransform* placeBox(lv::GameObject& o, lv::Vec2 at, lv::Vec2 size, lv::Vec2 shift = {0, 0});

// Gives `o` a second placement for low screens (a phone held sideways): its current anchors and
// offsets are the tall placement, the ones given here the low one (lv::ResponsiveRect).
void lowPlacement(lv::GameObject& o, lv::Vec2 anchorMin, lv::Vec2 anchorMax, lv::Vec2 offsetMin,
                  lv::Vec2 offsetMax);
// Screens fewer than this many layout units tall take the low placements.
inline constexpr float kLowScreen = 520;

// Builders take a description with working defaults, named at the call by designated
// initialisers: ui::image(o, {.color = ui::kSurface, .shape = Shape::RoundedRect, .catchesPointer = true}).
// The positional forms below each description are the same builders, kept for older callers.

// A surface or shape drawn on `o`.
struct ImageSpec {
    lv::Color color = kSurface;
    lv::Image::Shape shape = lv::Image::Shape::Rect;
    float radius = 0;            // corner radius of RoundedRect, units
    bool catchesPointer = false; // a hit area: the element a touch finds
};
lv::Image* image(lv::GameObject& o, const ImageSpec& spec);
lv::Image* image(lv::GameObject& o, lv::Color color, lv::Image::Shape shape = lv::Image::Shape::Rect,
                 float radius = 0, bool catchesPointer = false);
lv::Image* icon(lv::GameObject& parent, const std::string& iconName, lv::Vec2 size, lv::Color color,
                lv::Vec2 shift = {0, 0});
// A text on `o`; it never catches the pointer.
struct TextSpec {
    float size = kBody;
    lv::Color color = kInk;
    lv::Text::HAlign h = lv::Text::HAlign::Left;
    lv::Text::VAlign v = lv::Text::VAlign::Middle;
    bool bold = false;
};
lv::Text* text(lv::GameObject& o, std::string content, const TextSpec& spec);
lv::Text* text(lv::GameObject& o, std::string content, float size, lv::Color color,
               lv::Text::HAlign h = lv::Text::HAlign::Left, lv::Text::VAlign v = lv::Text::VAlign::Middle,
               bool bold = false);
// A text child filling its parent inside `inset` units at either side, vertically centred.
struct LabelSpec {
    float size = kBody;
    lv::Color color = kInk;
    lv::Text::HAlign h = lv::Text::HAlign::Left;
    float inset = 0;
    bool bold = false;
};
lv::Text* label(lv::GameObject& parent, std::string name, std::string content, const LabelSpec& spec);
lv::Text* label(lv::GameObject& parent, std::string name, std::string content, float size, lv::Color color,
                lv::Text::HAlign h = lv::Text::HAlign::Left, float inset = 0, bool bold = false);

// The one button: a rounded surface on `o` that catches the pointer (tagged "Eye Tracking
// Ignore"), drawn as one of four kinds by what the description names:
//   - an icon and a caption: the icon above a small muted caption;
//   - an icon alone: the icon centred;
//   - a caption alone: a centred bold text child "Label" of captionSize in the ink colour,
//     captionInset units from either side;
//   - neither: the surface alone, for a button that lays out its own contents.
struct ButtonSpec {
    std::string icon;    // an icon name (render/icons.hpp), or empty
    std::string caption; // or empty
    lv::Color surface = kSurface;
    lv::Color ink = kInk;         // the icon's, and a caption alone
    float captionSize = kHeading; // a caption alone
    float captionInset = 8;       // a caption alone
};
lv::Button* button(lv::GameObject& o, const ButtonSpec& spec);
// button() with an icon (and a caption, which may be empty).
lv::Button* iconButton(lv::GameObject& o, const std::string& iconName, const std::string& caption,
                       lv::Color surface = kSurface);

// What assistive technology and the keyboard are told about `o` (engine/ui/semantics.hpp): the
// Semantics component on `o`, added with the given name when there is none.
lv::Semantics* describe(lv::GameObject& o, std::string label, bool cancels = false);

// Turns a bare slider object (its Slider already attached) into a drawn one: track, fill and
// round handle, and an invisible hit area on the object itself.
void dressSlider(lv::Slider& slider);
// Turns a bare toggle object into a row: a small box that shows the state (its check mark drawn
// while on), and a wrapping label. Returns the box, whose colour a SyncedToggle may drive.
lv::Image* dressToggle(lv::Toggle& toggle, const std::string& caption, lv::Text** labelOut = nullptr);

} // namespace scene::ui
