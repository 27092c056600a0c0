// Gives a rectangle one of two placements by the shape of the screen it lies on: `low` while its
// Canvas is fewer than `lowBelow` layout units tall (a phone held sideways), `tall` otherwise.
// The placement is applied at creation and again in every frame's update, so a turned phone or a
// resized window re-lays the rectangle within a frame. Only for rectangles that nothing else
// animates: the placement overwrites anchors and offsets.
#pragma once

#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"

namespace lv {

class ResponsiveRect : public Component {
  public:
    LV_COMPONENT(ResponsiveRect)
    struct Placement {
        Vec2 anchorMin{0, 0}, anchorMax{1, 1}, offsetMin{0, 0}, offsetMax{0, 0};
    };
    Placement tall, low;
    float lowBelow = 520; // layout units

    void awake() override { apply(); }
    void update() override { apply(); }

    bool isLow() const {
        const Canvas* canvas = gameObject().getComponentInParent<Canvas>();
        return canvas && canvas->size().y < lowBelow;
    }
    void apply() {
        auto* r = gameObject().getComponent<RectTransform>();
        if (!r) return;
        const Placement& p = isLow() ? low : tall;
        r->setAnchors(p.anchorMin, p.anchorMax);
        r->setOffsets(p.offsetMin, p.offsetMax);
    }
};

} // namespace lv
