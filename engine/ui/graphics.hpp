// What the interface draws: images (flat shapes and named icons) and texts, and the rectangular
// masks that clip a subtree (a scroll view's viewport).
//
// A Graphic covers its object's rectangle (RectTransform). The renderer multiplies its colour by
// the tint that its selectable control gives it (stateTint), by controlAlpha (a toggle's check
// mark, a text field's placeholder) and by the fading groups' alpha; collectDrawList
// (engine/ui/draw_list.hpp) does that sum. raycastTarget says whether the pointer can hit it;
// only graphics take part in hit tests, so an interface element without one is transparent to
// touches. Sizes (font size, corner radius) are in layout units; multiply by the Canvas' scale
// factor for pixels.
#pragma once

#include "engine/object.hpp"

#include <memory>
#include <string>

namespace lv {

struct Texture;

class Graphic : public Component {
  public:
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;
    // Written by the control that owns this graphic; the scene leaves them alone.
    Color stateTint{1, 1, 1, 1};
    float controlAlpha = 1;
};

class Image : public Graphic {
  public:
    LV_COMPONENT(Image)
    enum class Shape { Rect, RoundedRect, Circle, Icon, Picture };
    Shape shape = Shape::Rect;
    float cornerRadius = 0; // RoundedRect and Picture, layout units
    std::string icon;       // Icon: a name the renderer knows (tinted by the colour)
    // Picture: this texture's part uv (u0, v0, u1, v1, origin lower left) stretched over the
    // rectangle and tinted by the colour; drawn as a plain rectangle of the colour while the
    // texture has no pixels yet.
    std::shared_ptr<Texture> texture;
    float uv[4] = {0, 0, 1, 1};
};

class Text : public Graphic {
  public:
    LV_COMPONENT(Text)
    enum class HAlign { Left, Center, Right };
    enum class VAlign { Top, Middle, Bottom };
    std::string text;    // UTF-8; "\n" breaks a line
    float fontSize = 36; // layout units
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool bold = false;
    bool wrap = true;      // break lines at the rectangle's width
    float lineSpacing = 1; // multiple of the font's line height
    // Shown in the World's language (Services::catalogue); false for what the user typed.
    bool localized = true;
    Text() { raycastTarget = false; }
};

// Clips the drawing and the hit tests of everything below its object to its object's rectangle.
class RectMask : public Component {
  public:
    LV_COMPONENT(RectMask)
};

} // namespace lv
