#include "engine/ui/scroll_view.hpp"

#include "engine/ui/event_system.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/world.hpp"

#include <cmath>

namespace lv {

RectTransform* ScrollView::view() const {
    return viewport ? viewport : gameObject().getComponent<RectTransform>();
}

void ScrollView::setNormalizedPosition(Vec2 p) {
    Vec2 c{clamp01(p.x), clamp01(p.y)};
    if (c == position_) return;
    position_ = c;
    applyPosition();
    onValueChanged.invoke(c);
}

void ScrollView::applyPosition() {
    RectTransform* v = view();
    if (!content || !v) return;
    Rect vr = v->screenRect();
    Rect cr = content->screenRect();
    GameObject& co = content->gameObject();
    Vec2 parentScale = co.parent() ? RectTransform::placementOf(*co.parent()).toScreen.scale : Vec2{1, 1};
    for (int axis = 0; axis < 2; ++axis) {
        if (axis == 0 ? !horizontal : !vertical) continue;
        float vMin = axis ? vr.min.y : vr.min.x, vSize = axis ? vr.height() : vr.width();
        float cMin = axis ? cr.min.y : cr.min.x, cSize = axis ? cr.height() : cr.width();
        float hidden = cSize - vSize;
        // Vertical 1 is the top: the content's lower edge lies `hidden` below the viewport's.
        float t = axis ? position_.y : position_.x;
        float targetMin = vMin - t * hidden;
        float s = axis ? parentScale.y : parentScale.x;
        if (s == 0) continue;
        float move = (targetMin - cMin) / s;
        (axis ? co.localPosition.y : co.localPosition.x) += move;
    }
}

bool ScrollView::acceptsDrag(Vec2 movement) const {
    const float across = std::fabs(movement.x), along = std::fabs(movement.y);
    return (vertical && along >= across) || (horizontal && across >= along);
}

void ScrollView::update() {
    World& w = world();
    const float wheel = w.input.axis("Mouse ScrollWheel");
    RectTransform* v = view();
    if (wheel == 0 || !vertical || !content || !v) return;
    EventSystem* system = EventSystem::current(w);
    GameObject* under = system ? system->raycast(w.input.pointerPosition()) : nullptr;
    bool over = false;
    for (const GameObject* o = under; o && !over; o = o->parent()) over = o == &v->gameObject();
    if (!over) return;
    const float hidden = content->screenRect().height() - v->screenRect().height();
    if (hidden <= 0) return;
    setVerticalNormalizedPosition(position_.y + wheel * wheelViewports * v->screenRect().height() / hidden);
}

void ScrollView::onBeginDrag(const PointerEventData& e) {
    // From the press, so that the content stays under the finger past the drag threshold too.
    dragStartPointer_ = e.pressPosition;
    dragStartPosition_ = position_;
}

void ScrollView::onDrag(const PointerEventData& e) {
    RectTransform* v = view();
    if (!content || !v || !isActiveAndEnabled()) return;
    Vec2 hidden = content->screenRect().size() - v->screenRect().size();
    Vec2 moved = e.position - dragStartPointer_;
    Vec2 p = position_;
    // The content follows the finger: pulling it up shows what lies further down.
    if (horizontal && hidden.x > 0) p.x = dragStartPosition_.x - moved.x / hidden.x;
    if (vertical && hidden.y > 0) p.y = dragStartPosition_.y - moved.y / hidden.y;
    setNormalizedPosition(p);
}

} // namespace lv
