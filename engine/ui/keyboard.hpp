// Operating the interface from a keyboard, and the actions that assistive technology asks for.
//
// The listed controls (engine/ui/semantics.hpp) in their order are the focus order:
//   Tab / Shift+Tab   the next / previous control that can be used (or that says why it is
//                     locked), wrapping around; the focus becomes visible (the ring is drawn)
//   Enter, Space      activates the focused control with a tap (EventSystem::tap): a button, a
//                     toggle, a text field (which then takes the typing)
//   arrows            a focused slider moves by one step (Left/Down less, Right/Up more),
//   Page Up / Down    by a quarter of its range, Home / End to its ends
//   Escape            taps the top-most listed control that cancels (a close or back button)
//   any other key     (a digit, a letter, an arrow that no focused slider takes, Enter or Space
//                     with nothing focused) goes to the active KeyShortcuts components in scene
//                     order until one uses it
// A key that means nothing in the current state is not used (handleKey returns false), so a
// shell may pass it on. Typing into a focused text field is the shell's own business and does not
// come here. Nothing here knows the application; it runs between frames, on the frame thread.
#pragma once

#include "engine/ui/semantics.hpp"

#include <functional>
#include <optional>

namespace lv {

class Slider;

enum class Key {
    Tab, Enter, Space, Escape, Left, Right, Up, Down, PageUp, PageDown, Home, End,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
};

// The key of a digit '0'..'9' or a letter (either case); none for anything else.
std::optional<Key> keyOfCharacter(char c);

// Shortcuts of a part of the application: offered the keys that the interface itself does not
// use while its object is active. `handler` returns whether it used the key.
class KeyShortcuts : public Component {
  public:
    LV_COMPONENT(KeyShortcuts)
    std::function<bool(Key)> handler;
};

bool handleKey(World& world, Key key, bool shift = false);

// Moves the keyboard focus to the control on `o` (revealing it in its scroll views); `visible`
// draws the ring. False when `o` carries no enabled control.
bool focusControl(World& world, GameObject& o, bool visible = true);
// Activates the control on `o` as a tap at the centre of its visible part, after revealing it.
// False when `o` is not a listed control that can be used.
bool activateControl(World& world, GameObject& o);
// Sets a slider the way a hand on it would: refused (false) while it does not take input.
bool adjustSlider(Slider& slider, float value);
// Escape: taps the top-most control that cancels; false when there is none.
bool cancelTopmost(World& world);

} // namespace lv
