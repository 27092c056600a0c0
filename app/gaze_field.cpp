#include "app/gaze_field.hpp"

#include "engine/ui/rect_transform.hpp"

namespace app {

void GazeField::onPointerDown(const lv::PointerEventData& e) {
    lv::Selectable::onPointerDown(e);
    if (isInteractable()) report(e.position);
}

void GazeField::report(lv::Vec2 screen) {
    if (!isInteractable()) return;
    const lv::Rect r = lv::RectTransform::placementOf(gameObject()).screenRect();
    if (r.width() <= 0 || r.height() <= 0) return;
    onPoint.invoke({lv::clamp((screen.x - r.min.x) / r.width(), 0.f, 1.f),
                    lv::clamp((screen.y - r.min.y) / r.height(), 0.f, 1.f)});
}

} // namespace app
