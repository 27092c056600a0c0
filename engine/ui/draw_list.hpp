// The interface in drawing order, for the renderer and for the event system's hit tests.
//
// Order: canvases by sortOrder, then in tree order; inside a canvas, depth first in sibling order
// with parents before children, and on one object its graphics in component order. Later items
// are drawn on top. Inactive objects, disabled canvases and the subtrees below them are skipped;
// a disabled graphic is skipped but its children are not. The walks keep the trees' shape from
// one walk to the next (made again when World::structureGeneration changes) and read every value
// (flags, rectangles, colours, alphas) afresh.
//
// collectDrawList first brings the controls' visuals up to date (Selectable::refreshVisuals:
// tints, slider fill and handle anchors, toggle marks, text field labels) and then lists every
// graphic with its screen rectangle, final colour and clip rectangle. What lies below a fading
// group whose alpha is 0 is left out, controls and graphics alike: none of it would show. The
// renderer draws the items in order: an Image as its shape (rect, rounded rect with
// cornerRadius * scaleFactor pixels, circle inscribed in the rect, or the named icon), a Text with
// fontSize * scaleFactor pixels and its alignment inside the rect (the item's `text`,
// translated); both clipped to `clip` when it is set (scissor).
#pragma once

#include "engine/function_ref.hpp"
#include "engine/ui/fading_group.hpp"
#include "engine/ui/graphics.hpp"
#include "engine/ui/rect_transform.hpp"

#include <functional>
#include <optional>
#include <vector>

namespace lv {

class Canvas;

struct InterfaceNode {
    GameObject* object = nullptr;
    const Canvas* canvas = nullptr;
    Placement placement;
    GroupState group;         // fading groups on this object and above
    std::optional<Rect> clip; // screen pixels; from the masks above this object
};

// Enabled canvases on active objects, in drawing order.
std::vector<Canvas*> canvasesInDrawOrder(const World& world);
// Visits every active object of every canvas tree in drawing order; a visit that returns false
// skips the subtree below its object.
void walkInterface(const World& world, FunctionRef<bool(const InterfaceNode&)> visit);
// The element under a screen point (the event system's hit test), or nullptr.
GameObject* hitTestInterface(const World& world, Vec2 screen);

struct DrawItem {
    const Graphic* graphic = nullptr; // an Image or a Text (dynamic_cast)
    Rect screenRect;                  // pixels, origin lower left
    // graphic colour x stateTint, with alpha also x controlAlpha x the fading groups' alpha.
    Color color;
    float groupAlpha = 1;
    float scaleFactor = 1; // the canvas' pixels per layout unit
    std::string_view text;  // a Text's text as shown: in the World's language where it is localized
    std::optional<Rect> clip;
};

std::vector<DrawItem> collectDrawList(World& world);

} // namespace lv
