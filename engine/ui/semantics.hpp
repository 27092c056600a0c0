// What the interface means, for assistive technology and the keyboard: the reachable controls
// with their roles, names, values and states, and the panels that hold them.
//
// collectSemantics walks the interface in drawing order (engine/ui/draw_list.hpp) and lists
//   - every enabled control (button, toggle, slider, text field) on an active object whose
//     visible part (its rectangle inside its masks and the screen) is where a finger would reach
//     it: the element under the centre of that part belongs to the control. A control scrolled
//     out of its scroll view's viewport is listed too, marked `scrolledAway`, while the viewport
//     itself can be reached; revealing it scrolls it in;
//   - objects whose Semantics component names them a panel, a form or a status line, while they
//     are shown (active, not faded out) and lie on the screen.
// Nothing is cached: the list is made from the current state on each call. Each node names the
// panel or form node it lies in (`container`), so a shell can nest them.
//
// Names: a Semantics label, else the texts on and below the control in tree order, joined by
// ", " (a text field: its placeholder). A control that refuses input is `enabled` false and says
// its Semantics lockedReason.
//
// This layer knows no application: the scene attaches Semantics components where the drawing
// alone does not say what a thing is (an icon-only button, a slider whose caption lies beside it,
// a panel) and which control Escape means (`cancels`).
#pragma once

#include "engine/object.hpp"
#include "engine/ui/rect.hpp"

#include <string>
#include <vector>

namespace lv {

class Semantics : public Component {
  public:
    LV_COMPONENT(Semantics)
    enum class Role { Auto, Panel, Form, Status, Hidden };
    // Auto: the control's own role. Hidden: neither this object nor anything below is listed.
    // Panel, Form, Status: the object is listed as that, not as the control it may carry (a
    // backdrop that catches stray touches).
    Role role = Role::Auto;
    std::string label;
    // Said while the control refuses input (a slider that another setting holds, for example).
    std::string lockedReason;
    // Escape activates the top-most listed control that cancels (a close or back button).
    bool cancels = false;
};

struct SemanticNode {
    enum class Role { Button, CheckBox, Radio, Slider, TextField, Panel, Form, Status };
    GameObject* object = nullptr;
    Role role = Role::Button;
    std::string name;
    std::string text; // a text field's text, a status line's message
    bool enabled = true;
    bool checked = false;  // check box, radio
    bool focused = false;  // the event system's selected control
    bool multiline = false;
    bool cancels = false;
    bool scrolledAway = false;
    float value = 0, min = 0, max = 1, step = 0.05f; // slider
    std::string lockedReason; // only while not enabled
    Rect rect;                // screen pixels, origin lower left: the visible part
    int container = -1;       // index of the enclosing panel or form node
    bool isControl() const { return role != Role::Panel && role != Role::Form && role != Role::Status; }
};

std::vector<SemanticNode> collectSemantics(const World& world);

const char* roleName(SemanticNode::Role role);

// Scrolls every scroll view above `o` so that `o`'s rectangle lies inside its viewport (as far as
// the content allows). Returns true when something moved.
bool revealInScrollViews(GameObject& o);

} // namespace lv
