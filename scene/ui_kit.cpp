#include "scene/ui_kit.hpp"

#include "engine/ui/controls.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/semantics.hpp"

namespace scene::ui {

lv::RectTransform* placeRect(lv::GameObject& o, lv::Vec2 anchorMin, lv::Vec2 anchorMax, lv::Vec2 offsetMin,
                             lv::Vec2 offsetMax, lv::Vec2 pivot) {
    auto* r = o.getComponent<lv::RectTransform>();
    if (!r) r = o.addComponent<lv::RectTransform>();
    r->setAnchors(anchorMin, anchorMax);
    r->setOffsets(offsetMin, offsetMax);
    r->pivot = pivot;
    return r;
}

lv::GameObject* rect(lv::GameObject& parent, std::string name, lv::Vec2 anchorMin, lv::Vec2 anchorMax,
                     lv::Vec2 offsetMin, lv::Vec2 offsetMax, lv::Vec2 pivot) {
    lv::GameObject* o = parent.createChild(std::move(name));
    o->layer = parent.layer;
    placeRect(*o, anchorMin, anchorMax, offsetMin, offsetMax, pivot);
    return o;
}

lv::RectTransform* placeBox(lv::GameObject& o, lv::Vec2 at, lv::Vec2 size, lv::Vec2 shift) {
    lv::Vec2 half = size * 0.5f;
    return placeRect(o, at, at, shift - half, shift + half);
}

lv::Image* image(lv::GameObject& o, lv::Color color, lv::Image::Shape shape, float radius,
                 bool catchesPointer) {
    auto* img = o.addComponent<lv::Image>();
    img->color = color;
    img->shape = shape;
    img->cornerRadius = radius;
    img->raycastTarget = catchesPointer;
    return img;
}

lv::Image* icon(lv::GameObject& parent, const std::string& iconName, lv::Vec2 size, lv::Color color,
                lv::Vec2 shift) {
    lv::GameObject* o = parent.createChild("Icon");
    o->layer = parent.layer;
    placeBox(*o, {0.5f, 0.5f}, size, shift);
    lv::Image* img = image(*o, color, lv::Image::Shape::Icon);
    img->icon = iconName;
    return img;
}

lv::Text* text(lv::GameObject& o, std::string content, float size, lv::Color color, lv::Text::HAlign h,
               lv::Text::VAlign v, bool bold) {
    auto* t = o.addComponent<lv::Text>();
    t->text = std::move(content);
    t->fontSize = size;
    t->color = color;
    t->hAlign = h;
    t->vAlign = v;
    t->bold = bold;
    t->raycastTarget = false;
    return t;
}

lv::Text* label(lv::GameObject& parent, std::string name, std::string content, float size, lv::Color color,
                lv::Text::HAlign h, float inset, bool bold) {
    lv::GameObject* o = rect(parent, std::move(name), {0, 0}, {1, 1}, {inset, 0}, {-inset, 0});
    return text(*o, std::move(content), size, color, h, lv::Text::VAlign::Middle, bold);
}

lv::Button* iconButton(lv::GameObject& o, const std::string& iconName, const std::string& caption,
                       lv::Color surface) {
    o.tag = kIgnoreTag;
    lv::Image* bg = image(o, surface, lv::Image::Shape::RoundedRect, kRadius, true);
    auto* b = o.addComponent<lv::Button>();
    b->targetGraphic = bg;
    if (caption.empty()) {
        icon(o, iconName, {26, 26}, kInk);
    } else {
        icon(o, iconName, {26, 26}, kInk, {0, 9});
        lv::GameObject* cap = rect(o, "Label", {0, 0}, {1, 0}, {4, 4}, {-4, 22});
        text(*cap, caption, kCaption, kMuted, lv::Text::HAlign::Center, lv::Text::VAlign::Middle);
    }
    return b;
}

lv::Semantics* describe(lv::GameObject& o, std::string label, bool cancels) {
    auto* s = o.getComponent<lv::Semantics>();
    if (!s) s = o.addComponent<lv::Semantics>();
    s->label = std::move(label);
    s->cancels = cancels;
    return s;
}

void dressSlider(lv::Slider& slider) {
    lv::GameObject& o = slider.gameObject();
    image(o, kClear, lv::Image::Shape::Rect, 0, true); // the hit area: the whole row
    lv::GameObject* track = rect(o, "Background", {0, 0.5f}, {1, 0.5f}, {10, -3}, {-10, 3});
    image(*track, kTrack, lv::Image::Shape::RoundedRect, 3);
    lv::GameObject* fillArea = rect(o, "Fill Area", {0, 0.5f}, {1, 0.5f}, {10, -3}, {-10, 3});
    lv::GameObject* fill = rect(*fillArea, "Fill", {0, 0}, {0, 1});
    image(*fill, kAccent, lv::Image::Shape::RoundedRect, 3);
    lv::GameObject* handleArea = rect(o, "Handle Slide Area", {0, 0}, {1, 1}, {10, 0}, {-10, 0});
    lv::GameObject* handle = rect(*handleArea, "Handle", {0, 0.5f}, {0, 0.5f}, {-10, -10}, {10, 10});
    lv::Image* knob = image(*handle, {1, 1, 1, 1}, lv::Image::Shape::Circle);
    lv::GameObject* ring = rect(*handle, "Ring", {0, 0}, {1, 1}, {-1, -1}, {1, 1});
    lv::Image* ringImg = image(*ring, kAccent, lv::Image::Shape::Icon);
    ringImg->icon = "ring";
    slider.fillRect = fill->getComponent<lv::RectTransform>();
    slider.handleRect = handle->getComponent<lv::RectTransform>();
    slider.targetGraphic = knob;
    slider.setValueWithoutNotify(slider.value()); // bring fill and handle to the value
}

lv::Image* dressToggle(lv::Toggle& toggle, const std::string& caption, lv::Text** labelOut) {
    lv::GameObject& o = toggle.gameObject();
    o.tag = kIgnoreTag;
    lv::Image* row = image(o, kClear, lv::Image::Shape::RoundedRect, 8, true); // the hit area
    toggle.targetGraphic = row;
    lv::GameObject* box = rect(o, "Box", {0, 0.5f}, {0, 0.5f}, {0, -11}, {22, 11});
    lv::Image* boxImg = image(*box, kTrack, lv::Image::Shape::RoundedRect, 6);
    lv::GameObject* mark = rect(*box, "Checkmark", {0, 0}, {1, 1}, {4, 4}, {-4, -4});
    lv::Image* markImg = image(*mark, {1, 1, 1, 1}, lv::Image::Shape::Icon);
    markImg->icon = "check";
    toggle.graphic = markImg;
    lv::GameObject* lab = rect(o, "Label", {0, 0}, {1, 1}, {30, 0}, {0, 0});
    lv::Text* t = text(*lab, caption, kCaption, kInk);
    if (labelOut) *labelOut = t;
    return boxImg;
}

} // namespace scene::ui
