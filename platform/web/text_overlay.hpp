// A real HTML text field over the interface's focused text field, so that a phone shows its
// keyboard (and the browser its text editing, autocorrection and input methods).
//
// The engine's TextInput stays the owner of the text. The HTML field mirrors it: what the user
// types is handed over with setText() (the TextInput applies its own rules, which the HTML field
// then shows), Enter on a single-line field is submit(), and leaving the HTML field ends the edit
// with deactivate(). When code changes the text, the HTML field follows.
//
// Timing: phones raise the keyboard only for a field focused inside the user's own touch, but the
// engine hands the focus over a frame later. So offer() is called from the touch-end and
// mouse-up callbacks: when the release lies on an interactable text field, the HTML field appears
// and takes the focus at once. sync() runs after every frame: it follows the engine's focus (shows,
// moves or hides the HTML field; a focused field that is hidden or not interactable gets none)
// and keeps a field offered by a gesture until the engine has seen that gesture.
#pragma once

#include "engine/world.hpp"
#include "platform/web/input_mapping.hpp"

#include <string>

namespace lv {
class TextInput;
}

namespace lv::web {

class TextOverlay {
public:
    // From a touch-end or mouse-up at `screen` (framebuffer pixels, origin lower left).
    void offer(World& world, Vec2 screen, double scale, int framebufferHeight);
    // After each frame.
    void sync(World& world, double scale, int framebufferHeight);

    // From the HTML field.
    void typed(World& world, const std::string& text);
    void submitted(World& world);
    void left(World& world);

    bool shown() const { return target_ != nullptr; }

private:
    TextInput* field(World& world) const;
    void show(TextInput& field, double scale, int framebufferHeight);
    void hide();

    GameObject* target_ = nullptr; // the object of the field the HTML field is over
    CssRect rect_;
    std::string mirrored_; // the text the HTML field was last given or sent
    bool awaitingEngine_ = false;
    bool hiding_ = false;
};

} // namespace lv::web
