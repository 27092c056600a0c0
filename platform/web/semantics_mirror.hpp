// The page's mirror of the interface for assistive technology: an invisible DOM tree over the
// canvas with one element per listed control, panel and form (engine/ui/semantics.hpp), each
// with its role, name, value and state, placed over what the canvas draws there.
//
// Elements: a button (role button, checkbox or radio, aria-checked) for buttons and toggles, a
// native range input for a slider (aria-valuetext, aria-disabled and the locked reason as its
// description), a focusable textbox for a text field, a region for a panel, a form element for a
// form. Panels and forms hold their controls. The status line (a toast) is spoken through the
// page's polite live region, #lv-live. The elements do not take the pointer (the canvas keeps every
// touch); a screen reader's activation, a browser's Tab and the keys reach them.
//
// Updates: sync() runs after frames. It collects the semantics at most every few frames (or at
// once after a command or a mirror action) and touches the DOM only when the list differs from
// the last one sent; the page writes styles and attributes and never reads layout back.
//
// Actions from the page arrive by index into the list last sent: focus (the engine's keyboard
// focus with the drawn ring follows), activate (a tap on the control, EventSystem::tap), a
// slider's new value (set as a hand on it would: refused while it is locked), and Escape.
#pragma once

#include "engine/world.hpp"

#include <string>
#include <vector>

namespace lv::web {

class SemanticsMirror {
public:
    // After a frame; `force` skips the thinning (a command or an action just ran).
    void sync(World& world, double scale, int framebufferHeight, bool force = false);

    void focus(World& world, int index);
    void activate(World& world, int index);
    void setValue(World& world, int index, double value);
    void escape(World& world);
    // A key of the page's keyboard that is no control's (see engine/ui/keyboard.hpp): an arrow
    // (-1 left, -2 right, -3 up, -4 down) or the character code of a digit or a letter.
    bool shortcut(World& world, int code);

private:
    GameObject* objectAt(World& world, int index) const;
    std::vector<GameObject*> objects_;
    std::string sent_;
    std::string spoken_;
    int framesSinceSync_ = 0;
};

} // namespace lv::web
