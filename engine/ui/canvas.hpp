// The interface root. An object carrying a Canvas is the top of an interface tree: its rectangle
// is the whole screen, measured in layout units (reference pixels), and everything below it is
// laid out in those units and drawn at scaleFactor() screen pixels per unit.
//
// With ScaleWithScreenSize the factor blends the width ratio and the height ratio of the screen
// to the reference resolution geometrically (matchWidthOrHeight 0 follows the width, 1 the
// height), so a layout made for the reference keeps its proportions on a phone held sideways
// (2532 x 1170 pixels, 844 x 390 css px at dpr 3) and on a tablet. The screen size is the World's
// (clock.screenWidth / screenHeight, device pixels).
//
// With ConstantPhysicalSize a unit is one CSS pixel (clock.pixelRatio screen pixels) on every
// screen, so that a touch target or a type size keeps its physical size on a phone, a tablet and
// a desktop window alike; only a screen smaller than minimumSize (in CSS pixels) shrinks the
// units until the minimum fits. Canvases are drawn in sortOrder, then in tree
// order; later ones lie on top. A Canvas below another Canvas starts its own screen-sized tree.
#pragma once

#include "engine/object.hpp"
#include "engine/ui/rect.hpp"

namespace lv {

class Canvas : public Component {
  public:
    LV_COMPONENT(Canvas)
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };
    ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution{1920, 1080};
    float matchWidthOrHeight = 0.5f;
    float constantScaleFactor = 1; // ConstantPixelSize
    Vec2 minimumSize{0, 0};        // ConstantPhysicalSize: layout units that always fit
    int sortOrder = 0;

    // Screen pixels per layout unit; 1 for a screen without size.
    float scaleFactor() const;
    // The screen in pixels, and in layout units.
    Vec2 screenSize() const;
    Vec2 size() const { return screenSize() * (1.f / scaleFactor()); }
};

} // namespace lv
