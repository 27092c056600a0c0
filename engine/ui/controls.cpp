#include "engine/ui/controls.hpp"

#include "engine/ui/fading_group.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_view.hpp"

#include <algorithm>
#include <cmath>

namespace lv {

// ---- Selectable ---------------------------------------------------------------------------------

bool Selectable::isInteractable() const {
    return interactable && groupStateOf(gameObject()).interactable;
}

Color Selectable::tint(bool interactableNow) const {
    if (!interactableNow) return colors.disabled;
    if (isPressed()) return colors.pressed;
    if (isHovered()) return colors.highlighted;
    return colors.normal;
}

Selectable* Selectable::findOnOrAbove(const GameObject* o) {
    return o ? o->getComponentInParent<Selectable>() : nullptr;
}

namespace {
void addId(std::vector<int>& ids, int id) {
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
}
} // namespace

void Selectable::onPointerDown(const PointerEventData& e) {
    addId(pressedBy_, e.pointerId);
}
void Selectable::onPointerUp(const PointerEventData& e) {
    std::erase(pressedBy_, e.pointerId);
}
void Selectable::onPointerEnter(const PointerEventData& e) {
    addId(hoveredBy_, e.pointerId);
}
void Selectable::onPointerExit(const PointerEventData& e) {
    std::erase(hoveredBy_, e.pointerId);
}

void Selectable::refreshVisuals(bool groupsInteractable) {
    if (targetGraphic) targetGraphic->stateTint = tint(interactable && groupsInteractable);
}

// ---- Button -------------------------------------------------------------------------------------

void Button::onPointerClick(const PointerEventData&) {
    if (isActiveAndEnabled() && isInteractable()) onClick.invoke();
}

// ---- Slider -------------------------------------------------------------------------------------

float Slider::constrain(float v) const {
    float lo = minValue < maxValue ? minValue : maxValue;
    float hi = minValue < maxValue ? maxValue : minValue;
    if (v < lo) v = lo;
    if (v > hi) v = hi;
    if (wholeNumbers) v = std::round(v);
    return v;
}

void Slider::setValue(float v) {
    // Not a number is no value: it would never compare equal, and a listener that writes the
    // value back would never see the exchange end.
    if (std::isnan(v)) return;
    float nv = constrain(v);
    if (nv == value_) return;
    value_ = nv;
    updateParts();
    onValueChanged.invoke(nv);
}

void Slider::setValueWithoutNotify(float v) {
    if (std::isnan(v)) return;
    value_ = constrain(v);
    updateParts();
}

float Slider::normalizedValue() const {
    if (maxValue == minValue) return 0;
    return (value_ - minValue) / (maxValue - minValue);
}

RectTransform* Slider::area() const {
    if (dragArea) return dragArea;
    if (handleRect && handleRect->gameObject().parent())
        if (auto* p = handleRect->gameObject().parent()->getComponent<RectTransform>()) return p;
    if (fillRect && fillRect->gameObject().parent())
        if (auto* p = fillRect->gameObject().parent()->getComponent<RectTransform>()) return p;
    return gameObject().getComponent<RectTransform>();
}

void Slider::followPointer(Vec2 screen) {
    RectTransform* a = area();
    if (!a) return;
    Placement pl = a->placement();
    Rect r = pl.screenRect();
    int axis = vertical() ? 1 : 0;
    float extent = axis ? r.height() : r.width();
    if (extent <= 0) return;
    Vec2 p = screen - grip_;
    float t = clamp01(((axis ? p.y : p.x) - (axis ? r.min.y : r.min.x)) / extent);
    // A negative scale on the way to the screen flips the axis.
    float s = axis ? pl.toScreen.scale.y : pl.toScreen.scale.x;
    if (s < 0) t = 1 - t;
    if (reversed()) t = 1 - t;
    setNormalizedValue(t);
}

void Slider::onPointerDown(const PointerEventData& e) {
    Selectable::onPointerDown(e);
    if (!isActiveAndEnabled() || !isInteractable()) return;
    grip_ = {0, 0};
    updateParts(); // the handle where the value says, before testing whether it was hit
    if (handleRect) {
        Rect h = handleRect->screenRect();
        if (h.contains(e.position)) {
            // Keep the grip: a press on the handle does not make it jump.
            grip_ = vertical() ? Vec2{0, e.position.y - h.center().y} : Vec2{e.position.x - h.center().x, 0};
            return;
        }
    }
    if (!inScrollView()) followPointer(e.position);
}

bool Slider::inScrollView() const {
    const GameObject* p = gameObject().parent();
    return p && p->getComponentInParent<ScrollView>() != nullptr;
}

bool Slider::acceptsDrag(Vec2 movement) const {
    if (!inScrollView()) return true;
    return vertical() ? std::fabs(movement.y) > std::fabs(movement.x) : std::fabs(movement.x) > std::fabs(movement.y);
}

void Slider::onBeginDrag(const PointerEventData& e) {
    if (!isActiveAndEnabled() || !isInteractable() || !inScrollView()) return;
    followPointer(e.position);
}

void Slider::onDrag(const PointerEventData& e) {
    if (!isActiveAndEnabled() || !isInteractable()) return;
    followPointer(e.position);
}

void Slider::updateParts() {
    float t = clamp01(normalizedValue());
    if (reversed()) t = 1 - t;
    int axis = vertical() ? 1 : 0;
    auto setAxis = [axis](Vec2& v, float x) { (axis ? v.y : v.x) = x; };
    if (fillRect) {
        // The fill grows from the slider's start, which is the far end when reversed.
        setAxis(fillRect->anchorMin, reversed() ? t : 0.f);
        setAxis(fillRect->anchorMax, reversed() ? 1.f : t);
    }
    if (handleRect) {
        setAxis(handleRect->anchorMin, t);
        setAxis(handleRect->anchorMax, t);
    }
}

void Slider::refreshVisuals(bool groupsInteractable) {
    Selectable::refreshVisuals(groupsInteractable);
    updateParts();
}

// ---- Toggle and ToggleGroup ---------------------------------------------------------------------

Toggle::~Toggle() {
    setGroup(nullptr);
}

void Toggle::setGroup(ToggleGroup* g) {
    if (g == group_) return;
    if (group_) std::erase(group_->toggles_, this);
    group_ = g;
    if (!g) return;
    g->toggles_.push_back(this);
    // Joining a radio group while on: this one stays on and the others go off, with their events.
    if (isOn_ && g->enabled)
        for (Toggle* t : std::vector<Toggle*>(g->toggles_))
            if (t != this && t->isOn_) t->set(false, true);
}

void Toggle::set(bool on, bool notify) {
    if (on == isOn_) return;
    bool grouped = group_ && group_->enabled;
    if (grouped && !on && !group_->allowSwitchOff) {
        bool another = false;
        for (Toggle* t : group_->toggles_) another |= t != this && t->isOn_;
        if (!another) return;
    }
    isOn_ = on;
    if (graphic) graphic->controlAlpha = on ? 1.f : 0.f;
    if (grouped && on) {
        for (Toggle* t : std::vector<Toggle*>(group_->toggles_))
            if (t != this && t->isOn_) t->set(false, notify);
    }
    // A listener of another toggle may have switched this one again; report what it is now.
    if (notify && isOn_ == on) onValueChanged.invoke(on);
}

void Toggle::onPointerClick(const PointerEventData&) {
    if (isActiveAndEnabled() && isInteractable()) setIsOn(!isOn_);
}

void Toggle::refreshVisuals(bool groupsInteractable) {
    Selectable::refreshVisuals(groupsInteractable);
    if (graphic) graphic->controlAlpha = isOn_ ? 1.f : 0.f;
}

ToggleGroup::~ToggleGroup() {
    for (Toggle* t : toggles_) t->group_ = nullptr;
}

bool ToggleGroup::anyTogglesOn() const {
    return std::any_of(toggles_.begin(), toggles_.end(), [](Toggle* t) { return t->isOn(); });
}

} // namespace lv
