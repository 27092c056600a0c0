// The page's entry point and the functions the page calls (exported to JavaScript):
//   lv_send(json)   one automation command; returns the reply (valid until the next call)
//   lv_stats()      per-frame CPU time and the canvas size, as JSON
//   lv_reset_stats()
//   lv_set_online(b) the browser's online/offline events
//   lv_set_reduced_motion(b) the browser's prefers-reduced-motion changed
//   lv_text_typed(text), lv_text_submitted(), lv_text_left()
//                   the HTML text field over the focused interface field
//   lv_a11y_focus(i), lv_a11y_activate(i), lv_a11y_set(i, value), lv_a11y_escape(),
//                   lv_a11y_shortcut(code)
//                   the mirror of the interface for assistive technology and the keyboard
//   lv_open_link(text) the address' fragment changed (a case link)
//   lv_touch(kind, identifier, x, y) a touch on the canvas (web_app.cpp's listener)
//   lv_animation_frame(now) an animation frame at which a frame is due (web_app.cpp's loop)
//   lv_share_done(id, outcome) (web_services.cpp) the browser's answer to a share
#include "platform/web/web_app.hpp"

#include <emscripten/emscripten.h>

namespace {
lv::web::WebApp* app = nullptr;
std::string text;
} // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* lv_send(const char* command) {
    text = app ? app->send(command) : R"({"ok":false,"error":"Lorvane is not running"})";
    return text.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* lv_stats() {
    text = app ? app->stats() : "{}";
    return text.c_str();
}

EMSCRIPTEN_KEEPALIVE void lv_reset_stats() {
    if (app) app->resetStats();
}

EMSCRIPTEN_KEEPALIVE void lv_set_online(int online) {
    if (app) app->setOnline(online != 0);
}

EMSCRIPTEN_KEEPALIVE void lv_set_reduced_motion(int reduced) {
    if (app) app->setReducedMotion(reduced != 0);
}

EMSCRIPTEN_KEEPALIVE void lv_text_typed(const char* value) {
    if (app) app->textTyped(value);
}

EMSCRIPTEN_KEEPALIVE void lv_text_submitted() {
    if (app) app->textSubmitted();
}

EMSCRIPTEN_KEEPALIVE void lv_text_left() {
    if (app) app->textLeft();
}

EMSCRIPTEN_KEEPALIVE void lv_a11y_focus(int index) {
    if (app) app->mirrorFocus(index);
}

EMSCRIPTEN_KEEPALIVE void lv_a11y_activate(int index) {
    if (app) app->mirrorActivate(index);
}

EMSCRIPTEN_KEEPALIVE void lv_a11y_set(int index, double value) {
    if (app) app->mirrorSet(index, value);
}

EMSCRIPTEN_KEEPALIVE void lv_a11y_escape() {
    if (app) app->mirrorEscape();
}

EMSCRIPTEN_KEEPALIVE int lv_a11y_shortcut(int code) {
    return app && app->mirrorShortcut(code) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void lv_touch(int kind, int identifier, double clientX, double clientY) {
    if (app) app->touch(kind, identifier, clientX, clientY);
}

EMSCRIPTEN_KEEPALIVE void lv_animation_frame(double nowMs) {
    if (app) app->animationFrame(nowMs);
}

EMSCRIPTEN_KEEPALIVE void lv_open_link(const char* link) {
    if (app && link) app->openLink(link);
}
}

int main() {
    // Lives as long as the page; the browser keeps calling into it after main returns.
    app = new lv::web::WebApp();
    if (!app->start()) return 1;
    return 0;
}
