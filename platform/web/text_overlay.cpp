#include "platform/web/text_overlay.hpp"

#include "engine/ui/event_system.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text_input.hpp"

#include <emscripten/emscripten.h>

#include <algorithm>

// The HTML field: one <input> or <textarea> kept over the canvas. Its events call the exported
// lv_text_typed / lv_text_submitted / lv_text_left.
EM_JS(void, lv_overlay_show,
      (double left, double top, double width, double height, int multiline, const char* text, double fontPx,
       const char* label), {
          const canvas = document.getElementById("canvas");
          const kind = multiline ? "TEXTAREA" : "INPUT";
          let field = Module.lvOverlay;
          if (!field || field.tagName !== kind) {
              if (field) field.remove();
              field = document.createElement(kind);
              field.className = "lv-text-overlay";
              field.setAttribute("autocomplete", "off");
              field.setAttribute("enterkeyhint", multiline ? "enter" : "done");
              if (!multiline) field.type = "text";
              const send = function(fn, value) {
                  const bytes = lengthBytesUTF8(value) + 1;
                  const ptr = _malloc(bytes);
                  stringToUTF8(value, ptr, bytes);
                  fn(ptr);
                  _free(ptr);
              };
              field.addEventListener("input", function() { send(Module["_lv_text_typed"], field.value); });
              field.addEventListener("keydown", function(e) {
                  if (e.key === "Enter" && !e.isComposing && field.tagName === "INPUT") {
                      e.preventDefault();
                      Module["_lv_text_submitted"]();
                  } else if (e.key === "Escape") {
                      field.blur();
                  }
              });
              field.addEventListener("blur", function() { if (!field.lvHiding) Module["_lv_text_left"](); });
              document.body.appendChild(field);
              Module.lvOverlay = field;
          }
          const rect = canvas.getBoundingClientRect();
          field.style.left = (rect.left + left) + "px";
          field.style.top = (rect.top + top) + "px";
          field.style.width = width + "px";
          field.style.height = height + "px";
          field.style.fontSize = fontPx + "px";
          field.value = UTF8ToString(text);
          field.setAttribute("aria-label", UTF8ToString(label));
          field.hidden = false;
          if (document.activeElement !== field) field.focus({preventScroll: true});
      });

EM_JS(void, lv_overlay_set_text, (const char* text), {
    const field = Module.lvOverlay;
    if (field) field.value = UTF8ToString(text);
});

EM_JS(void, lv_overlay_hide, (), {
    const field = Module.lvOverlay;
    if (!field || field.hidden) return;
    field.lvHiding = true;
    field.blur();
    field.hidden = true;
    field.lvHiding = false;
});

namespace lv::web {

namespace {
TextInput* textFieldAt(World& world, Vec2 screen) {
    auto* events = EventSystem::current(world);
    if (!events) return nullptr;
    GameObject* hit = events->raycast(screen);
    if (!hit) return nullptr;
    auto* field = hit->getComponentInParent<TextInput>();
    return field && field->isInteractable() ? field : nullptr;
}
} // namespace

TextInput* TextOverlay::field(World& world) const {
    if (!target_ || !isInScene(world, target_)) return nullptr;
    return target_->getComponent<TextInput>();
}

void TextOverlay::show(TextInput& f, double scale, int framebufferHeight) {
    Rect r;
    if (auto* rt = f.gameObject().getComponent<RectTransform>()) r = rt->screenRect();
    CssRect css = screenToCss(r.min, r.max, scale, framebufferHeight);
    bool multiline = f.lineType == TextInput::LineType::MultiLine;
    // Phones zoom into fields with text smaller than 16 CSS pixels.
    double font = std::max(16.0, std::min(32.0, multiline ? 16.0 : css.height * 0.55));
    target_ = &f.gameObject();
    rect_ = css;
    mirrored_ = f.text();
    // Screen readers name the field by its placeholder, as the mirror of the interface does.
    std::string label;
    if (auto* t = dynamic_cast<const Text*>(f.placeholder)) label = t->text;
    lv_overlay_show(css.left, css.top, css.width, css.height, multiline ? 1 : 0, mirrored_.c_str(), font,
                    label.c_str());
}

void TextOverlay::hide() {
    target_ = nullptr;
    awaitingEngine_ = false;
    hiding_ = true;
    lv_overlay_hide();
    hiding_ = false;
}

void TextOverlay::offer(World& world, Vec2 screen, double scale, int framebufferHeight) {
    TextInput* f = textFieldAt(world, screen);
    if (!f) return;
    show(*f, scale, framebufferHeight);
    awaitingEngine_ = true;
}

void TextOverlay::sync(World& world, double scale, int framebufferHeight) {
    auto* events = EventSystem::current(world);
    TextInput* focused = events ? events->focusedTextInput() : nullptr;
    // A field that is hidden or faded out keeps no HTML field over it.
    if (focused && (!focused->gameObject().activeInHierarchy() || !focused->isInteractable())) focused = nullptr;
    if (!focused) {
        // A field offered by a touch waits for the frame that delivers that touch.
        if (awaitingEngine_ && field(world)) {
            awaitingEngine_ = false;
            return;
        }
        if (target_) hide();
        return;
    }
    awaitingEngine_ = false;
    if (&focused->gameObject() != target_) {
        show(*focused, scale, framebufferHeight);
        return;
    }
    Rect r;
    if (auto* rt = focused->gameObject().getComponent<RectTransform>()) r = rt->screenRect();
    if (screenToCss(r.min, r.max, scale, framebufferHeight) != rect_) {
        show(*focused, scale, framebufferHeight);
        return;
    }
    if (focused->text() != mirrored_) {
        mirrored_ = focused->text();
        lv_overlay_set_text(mirrored_.c_str());
    }
}

void TextOverlay::typed(World& world, const std::string& text) {
    TextInput* f = field(world);
    if (!f) return;
    f->setText(text);
    // The field's rules (one line, a character limit) may have changed what was typed.
    mirrored_ = f->text();
    if (mirrored_ != text) lv_overlay_set_text(mirrored_.c_str());
}

void TextOverlay::submitted(World& world) {
    if (TextInput* f = field(world)) f->submit();
}

void TextOverlay::left(World& world) {
    if (hiding_) return;
    TextInput* f = field(world);
    target_ = nullptr;
    awaitingEngine_ = false;
    lv_overlay_hide();
    if (f && f->isFocused()) f->deactivate();
}

} // namespace lv::web
