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
// A key that means nothing in the current state is not used (handleKey returns false), so a
// shell may pass it on. Typing into a focused text field is the shell's own business and does not
// come here. Nothing here knows the application; it runs between frames, on the frame thread.
#pragma once

#include "engine/ui/semantics.hpp"

namespace lv {

class Slider;

enum class Key { Tab, Enter, Space, Escape, Left, Right, Up, Down, PageUp, PageDown, Home, End };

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
