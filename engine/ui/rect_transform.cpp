#include "engine/ui/rect_transform.hpp"

#include "engine/ui/canvas.hpp"
#include "engine/world.hpp"

namespace lv {

void RectTransform::setSizeDelta(Vec2 size) {
    Vec2 p = anchoredPosition();
    offsetMin = p - mul(size, pivot);
    offsetMax = offsetMin + size;
}

void RectTransform::setAnchoredPosition(Vec2 p) {
    Vec2 size = sizeDelta();
    offsetMin = p - mul(size, pivot);
    offsetMax = offsetMin + size;
}

Placement RectTransform::placement() const {
    return placementOf(gameObject());
}

Canvas* RectTransform::canvas() const {
    return gameObject().getComponentInParent<Canvas>();
}

Placement RectTransform::screenPlacement(const World& world) {
    return {Rect{{0, 0}, {float(world.clock.screenWidth), float(world.clock.screenHeight)}}, Affine2{}};
}

Placement RectTransform::place(const GameObject& o, const Placement& parent) {
    if (auto* c = o.getComponent<Canvas>()) return place(o, c, nullptr, parent);
    return place(o, nullptr, o.getComponent<RectTransform>(), parent);
}

Placement RectTransform::place(const GameObject& o, const Canvas* c, const RectTransform* rt,
                               const Placement& parent) {
    if (c) {
        float f = c->scaleFactor();
        return {Rect{{0, 0}, c->size()}, Affine2{{f, f}, {0, 0}}};
    }
    if (!rt) return parent;
    const Rect& p = parent.local;
    Vec2 lo = p.min + mul(rt->anchorMin, p.size()) + rt->offsetMin;
    Vec2 hi = p.min + mul(rt->anchorMax, p.size()) + rt->offsetMax;
    Vec2 size = hi - lo;
    Vec2 pivotAt = lo + mul(rt->pivot, size);
    Rect local{mul(rt->pivot, size) * -1.f, mul(Vec2{1 - rt->pivot.x, 1 - rt->pivot.y}, size)};
    Affine2 toParent{{o.localScale.x, o.localScale.y}, pivotAt + Vec2{o.localPosition.x, o.localPosition.y}};
    return {local, parent.toScreen * toParent};
}

Placement RectTransform::placementOf(const GameObject& o) {
    if (o.getComponent<Canvas>()) return place(o, {});
    Placement parent = o.parent() ? placementOf(*o.parent()) : screenPlacement(o.world());
    return place(o, parent);
}

} // namespace lv
