// How the window's mouse becomes the engine's pointer: positions and the one mouse pointer.
// Pure code without GLFW, shared by the window's callbacks and their tests.
//
// - Positions: GLFW reports the cursor in window coordinates from the upper left corner; the
//   engine wants framebuffer pixels from the lower left. On a high-density display the
//   framebuffer has more pixels than the window has coordinates, per axis.
// - The mouse is one pointer, kMousePointerId: a finger while its left button is held (Down,
//   Moves, Up), a hovering pointer between presses (Moves only), which the interface sees and the
//   gesture layer does not. A release without a press (the press landed outside the window) is
//   dropped.
#pragma once

#include "engine/input.hpp"
#include "engine/math.hpp"

#include <optional>

namespace lv::desktop {

inline Vec2 cursorToScreen(double x, double y, int windowWidth, int windowHeight, int fbWidth, int fbHeight) {
    const double sx = windowWidth > 0 ? double(fbWidth) / windowWidth : 1.0;
    const double sy = windowHeight > 0 ? double(fbHeight) / windowHeight : 1.0;
    return Vec2{float(x * sx), float(fbHeight - y * sy)};
}

class MouseMapping {
  public:
    // The left button went down (press) or up at a screen point.
    std::optional<PointerEvent> button(bool press, Vec2 at) {
        if (!press && !down_) return std::nullopt;
        down_ = press;
        return PointerEvent{press ? PointerEvent::Phase::Down : PointerEvent::Phase::Up, kMousePointerId, at};
    }
    PointerEvent moved(Vec2 at) const { return PointerEvent{PointerEvent::Phase::Move, kMousePointerId, at}; }
    bool down() const { return down_; }

  private:
    bool down_ = false;
};

} // namespace lv::desktop
