// How the browser's pointer input becomes the engine's: positions, touch identities and wheel
// steps. Pure functions and a small table, shared by the page's event callbacks and their tests.
//
// - Positions: the browser reports CSS pixels from the element's upper left corner; the engine
//   wants framebuffer pixels from the lower left. `scale` is framebuffer pixels per CSS pixel
//   (the device pixel ratio, as applied to the canvas).
// - Touch identities: browsers number touches arbitrarily (Safari uses large numbers). Each new
//   touch takes the lowest pointer id not held by another touch, from 0 up, as the engine's
//   fingers expect. The mouse is the engine's mouse pointer (kMousePointerId), as on the desktop:
//   a finger while its button is down, a hovering pointer between presses; it is ignored while a
//   touch is down (on a touch screen the browser's
//   emulated mouse events are suppressed anyway).
// - Wheel: one notch of a wheel is 0.1 of the "Mouse ScrollWheel" axis, positive when the wheel
//   turns away from the user (the browser's deltaY is negative then).
#pragma once

#include "engine/math.hpp"

#include <vector>

namespace lv::web {

inline Vec2 cssToScreen(double cssX, double cssY, double scale, int framebufferHeight) {
    return Vec2{float(cssX * scale), float(framebufferHeight - cssY * scale)};
}

// A rectangle in CSS pixels from the canvas' upper left corner.
struct CssRect {
    double left = 0, top = 0, width = 0, height = 0;
    bool operator==(const CssRect&) const = default;
};

// The CSS rectangle of a screen rectangle given by its lower left and upper right corners.
inline CssRect screenToCss(Vec2 min, Vec2 max, double scale, int framebufferHeight) {
    return CssRect{min.x / scale, (framebufferHeight - max.y) / scale, (max.x - min.x) / scale, (max.y - min.y) / scale};
}

class TouchIds {
public:
    // The pointer id of a touch that starts now (the lowest free one).
    int begin(long identifier) {
        if (int existing = find(identifier); existing >= 0) return existing;
        int id = 0;
        while (held(id)) ++id;
        slots_.push_back({identifier, id});
        return id;
    }
    // The pointer id of an ongoing touch, or -1 when it is not known (it began elsewhere).
    int find(long identifier) const {
        for (const auto& s : slots_)
            if (s.identifier == identifier) return s.id;
        return -1;
    }
    // Ends a touch; returns its pointer id or -1.
    int end(long identifier) {
        for (auto it = slots_.begin(); it != slots_.end(); ++it)
            if (it->identifier == identifier) {
                int id = it->id;
                slots_.erase(it);
                return id;
            }
        return -1;
    }
    bool empty() const { return slots_.empty(); }
    // Ends every touch; returns their pointer ids.
    std::vector<int> endAll() {
        std::vector<int> ids;
        for (const auto& s : slots_) ids.push_back(s.id);
        slots_.clear();
        return ids;
    }

private:
    bool held(int id) const {
        for (const auto& s : slots_)
            if (s.id == id) return true;
        return false;
    }
    struct Slot {
        long identifier;
        int id;
    };
    std::vector<Slot> slots_;
};

// DOM WheelEvent.deltaMode values.
enum class WheelMode { Pixel = 0, Line = 1, Page = 2 };

inline float wheelToScroll(double deltaY, WheelMode mode) {
    // Browsers report one notch as about 100 pixels, 3 lines, or one page.
    double notches = 0;
    switch (mode) {
    case WheelMode::Pixel: notches = deltaY / 100.0; break;
    case WheelMode::Line: notches = deltaY / 3.0; break;
    case WheelMode::Page: notches = deltaY; break;
    }
    return float(-0.1 * notches);
}

} // namespace lv::web
