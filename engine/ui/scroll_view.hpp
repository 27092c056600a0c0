// A scroll view: a content rectangle moved behind a viewport by dragging or by code.
//
// The position is normalised per axis to [0, 1]: vertically 1 shows the top of the content and 0
// its bottom, horizontally 0 its left edge and 1 its right edge. Setting the position clamps it,
// stores it and moves the content at once; the stored value is what reads back, and the content
// follows it again every frame after the updates (lateUpdate), so content that grows or shrinks
// keeps its place. Content smaller than the viewport sits at the top (or left) edge at 1 (or 0).
//
// The content is moved through its object's localPosition (the translation part of its
// rectangle, engine/ui/rect_transform.hpp); its anchors and offsets are the scene's. The
// viewport is `viewport`, else this object's rectangle; it usually carries a RectMask and the
// Image that catches the drags. Dragging past the event system's threshold scrolls on the enabled
// axes, content following the finger, clamped at the ends (no elasticity, no inertia); a drag that
// runs mostly across the enabled axes is not the view's (acceptsDrag), so a sideways swipe over a
// vertical list stays a swipe. The scroll wheel scrolls the view while the mouse is over it (the
// element under the mouse lies inside the viewport): one unit of the wheel axis moves the
// content by wheelViewports times the viewport's height, a positive value towards the top.
// onValueChanged follows the toolkit's change-event rules.
#pragma once

#include "engine/event.hpp"
#include "engine/object.hpp"
#include "engine/ui/pointer.hpp"
#include "engine/ui/rect.hpp"

namespace lv {

class RectTransform;

class ScrollView : public Component, public PointerHandler {
  public:
    LV_COMPONENT(ScrollView)
    RectTransform* content = nullptr;
    RectTransform* viewport = nullptr;
    bool vertical = true;
    bool horizontal = false;
    float wheelViewports = 1.5f;

    Vec2 normalizedPosition() const { return position_; }
    void setNormalizedPosition(Vec2 p);
    float verticalNormalizedPosition() const { return position_.y; }
    void setVerticalNormalizedPosition(float y) { setNormalizedPosition({position_.x, y}); }
    float horizontalNormalizedPosition() const { return position_.x; }
    void setHorizontalNormalizedPosition(float x) { setNormalizedPosition({x, position_.y}); }

    Event<Vec2> onValueChanged;

    void update() override;
    void lateUpdate() override { applyPosition(); }
    // Moves the content to the stored position now.
    void applyPosition();

    unsigned pointerEvents() const override { return kBeginDrag | kDrag | kEndDrag; }
    bool acceptsDrag(Vec2 movement) const override;
    void onBeginDrag(const PointerEventData& e) override;
    void onDrag(const PointerEventData& e) override;

  private:
    RectTransform* view() const;
    Vec2 position_{0, 1};
    Vec2 dragStartPointer_, dragStartPosition_;
};

} // namespace lv
