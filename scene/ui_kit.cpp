#include "scene/ui_kit.hpp"

#include "engine/ui/controls.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/responsive_rect.hpp"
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

void lowPlacement(lv::GameObject& o, lv::Vec2 anchorMin, lv::Vec2 anchorMax, lv::Vec2 offsetMin,
                  lv::Vec2 offsetMax) {
    auto* r = o.getComponent<lv::RectTransform>();
    auto* responsive = o.addComponent<lv::ResponsiveRect>();
    responsive->tall = {r->anchorMin, r->anchorMax, r->offsetMin, r->offsetMax};
    responsive->low = {anchorMin, anchorMax, offsetMin, offsetMax};
    responsive->lowBelow = kLowScreen;
    responsive->apply();
}

lv::Image* image(lv::GameObject& o, const ImageSpec& spec) {
    auto* img = o.addComponent<lv::Image>();
    img->color = spec.color;
    img->shape = spec.shape;
    img->cornerRadius = spec.radius;
    img->raycastTarget = spec.catchesPointer;
    return img;
}

lv::Image* image(lv::GameObject& o, lv::Color color, lv::Image::Shape shape, float radius,
                 bool catchesPointer) {
    return image(o, {.color = color, .shape = shape, .radius = radius, .catchesPointer = catchesPointer});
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

lv::Text* text(lv::GameObject& o, std::string content, const TextSpec& spec) {
    auto* t = o.addComponent<lv::Text>();
    t->text = std::move(content);
    t->fontSize = spec.size;
    t->color = spec.color;
    t->hAlign = spec.h;
    t->vAlign = spec.v;
    t->bold = spec.bold;
    t->raycastTarget = false;
    return t;
}

lv::Text* text(lv::GameObject& o, std::string content, float size, lv::Color color, lv::Text::HAlign h,
               lv::Text::VAlign v, bool bold) {
    return text(o, std::move(content), {.size = size, .color = color, .h = h, .v = v, .bold = bold});
}

lv::Text* label(lv::GameObject& parent, std::string name, std::string content, const LabelSpec& spec) {
    lv::GameObject* o = rect(parent, std::move(name), {0, 0}, {1, 1}, {spec.inset, 0}, {-spec.inset, 0});
    return text(*o, std::move(content),
                {.size = spec.size, .color = spec.color, .h = spec.h, .bold = spec.bold});
}

lv::Text* label(lv::GameObject& parent, std::string name, std::string content, float size, lv::Color color,
                lv::Text::HAlign h, float inset, bool bold) {
    return label(parent, std::move(name), std::move(content),
                 {.size = size, .color = color, .h = h, .inset = inset, .bold = bold});
}

lv::Button* button(lv::GameObject& o, const ButtonSpec& spec) {
    o.tag = kIgnoreTag;
    lv::Image* bg = image(o, {.color = spec.surface,
                              .shape = lv::Image::Shape::RoundedRect,
                              .radius = kRadius,
                              .catchesPointer = true});
    auto* b = o.addComponent<lv::Button>();
    b->targetGraphic = bg;
    if (spec.icon.empty() && spec.caption.empty()) return b; // the surface alone
    if (spec.icon.empty()) {
        label(o, "Label", spec.caption,
              {.size = spec.captionSize,
               .color = spec.ink,
               .h = lv::Text::HAlign::Center,
               .inset = spec.captionInset,
               .bold = true});
    } else if (spec.caption.empty()) {
        icon(o, spec.icon, {26, 26}, spec.ink);
    } else {
        icon(o, spec.icon, {26, 26}, spec.ink, {0, 9});
        lv::GameObject* cap = rect(o, "Label", {0, 0}, {1, 0}, {4, 4}, {-4, 22});
        text(*cap, spec.caption, {.size = kCaption, .color = kMuted, .h = lv::Text::HAlign::Center});
    }
    return b;
}

lv::Button* iconButton(lv::GameObject& o, const std::string& iconName, const std::string& caption,
                       lv::Color surface) {
    return button(o, {.icon = iconName, .caption = caption, .surface = surface});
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
    image(o, {.color = kClear, .catchesPointer = true}); // the hit area: the whole row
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
    lv::Image* row = image(o, {.color = kClear,
                               .shape = lv::Image::Shape::RoundedRect,
                               .radius = 8,
                               .catchesPointer = true}); // the hit area
    toggle.targetGraphic = row;
    lv::GameObject* box = rect(o, "Box", {0, 0.5f}, {0, 0.5f}, {0, -11}, {22, 11});
    lv::Image* boxImg = image(*box, kTrack, lv::Image::Shape::RoundedRect, 6);
    lv::GameObject* mark = rect(*box, "Checkmark", {0, 0}, {1, 1}, {4, 4}, {-4, -4});
    lv::Image* markImg = image(*mark, {1, 1, 1, 1}, lv::Image::Shape::Icon);
    markImg->icon = "check";
    toggle.graphic = markImg;
    lv::GameObject* lab = rect(o, "Label", {0, 0}, {1, 1}, {30, 0}, {0, 0});
    lv::Text* t = text(*lab, caption, kBody, kInk);
    if (labelOut) *labelOut = t;
    return boxImg;
}

} // namespace scene::ui
