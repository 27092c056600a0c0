// Rectangles of the interface.
//
// A RectTransform places its object's rectangle inside the rectangle of the nearest ancestor that
// has one (or the Canvas' screen rectangle):
//   - anchorMin / anchorMax are fractions of the parent rectangle, (0, 0) its lower left and (1, 1)
//     its upper right; together they give the anchor box;
//   - offsetMin / offsetMax move the lower-left and upper-right corners of the anchor box, in
//     layout units (reference pixels of the Canvas);
//   - pivot is the fixed point of the rectangle as a fraction of its own size: its local origin;
//   - the object's localPosition (x, y) moves the rectangle further, in the parent's units, and
//     its localScale (x, y) scales the rectangle and everything below it about the pivot. Rotation
//     and z are ignored: the interface is flat.
// A fresh RectTransform stretches over its parent (anchors (0, 0) and (1, 1), zero offsets).
// Objects without a RectTransform inside an interface tree take their parent's rectangle.
// An object outside any Canvas is laid out against the screen with one pixel per unit.
//
// Everything is computed on demand from the current values: there is no layout pass and no
// cache, so a rectangle read right after an anchor was set is already up to date.
#pragma once

#include "engine/object.hpp"
#include "engine/ui/rect.hpp"

namespace lv {

class Canvas;

// Where an element lies: its rectangle in its own layout units (origin at its pivot) and the
// mapping from those units to screen pixels.
struct Placement {
    Rect local;
    Affine2 toScreen;
    Rect screenRect() const { return toScreen.apply(local); }
};

class RectTransform : public Component {
  public:
    LV_COMPONENT(RectTransform)
    Vec2 anchorMin{0, 0};
    Vec2 anchorMax{1, 1};
    Vec2 offsetMin{0, 0};
    Vec2 offsetMax{0, 0};
    Vec2 pivot{0.5f, 0.5f};

    void setAnchors(Vec2 min, Vec2 max) {
        anchorMin = min;
        anchorMax = max;
    }
    void setOffsets(Vec2 min, Vec2 max) {
        offsetMin = min;
        offsetMax = max;
    }
    // The size added to the anchor box (offsetMax - offsetMin); setting it keeps the pivot's place.
    Vec2 sizeDelta() const { return offsetMax - offsetMin; }
    void setSizeDelta(Vec2 size);
    // The pivot's place relative to the anchor box's point at the pivot fractions.
    Vec2 anchoredPosition() const { return offsetMin + mul(sizeDelta(), pivot); }
    void setAnchoredPosition(Vec2 p);

    // The rectangle in its own layout units, relative to the pivot: min = -pivot * size.
    Rect rect() const { return placement().local; }
    // The rectangle on the screen in pixels, origin lower left, with every ancestor's scale and
    // the Canvas' scale factor applied.
    Rect screenRect() const { return placement().screenRect(); }
    Placement placement() const;
    Vec2 localToScreen(Vec2 local) const { return placement().toScreen.apply(local); }
    Vec2 screenToLocal(Vec2 screen) const { return placement().toScreen.applyInverse(screen); }

    // The Canvas whose tree holds this object, or nullptr.
    Canvas* canvas() const;

    // Placement of any object: its own rectangle, or for an object without one, that of its
    // nearest placed ancestor (the Canvas' screen rectangle at the top).
    static Placement placementOf(const GameObject& o);
    // Placement of `o` given the placement of its parent; the step that placementOf repeats and
    // that tree walks use directly.
    static Placement place(const GameObject& o, const Placement& parent);
    // The same with the object's first Canvas and RectTransform given (either may be null), for
    // walks that looked them up before.
    static Placement place(const GameObject& o, const Canvas* canvas, const RectTransform* rect,
                           const Placement& parent);
    // The screen of `world` with one pixel per unit, for objects outside any Canvas.
    static Placement screenPlacement(const World& world);
};

} // namespace lv
