// Pointer events of the interface and the interface a component implements to receive them.
//
// A component that derives from PointerHandler (besides Component) says in pointerEvents() which
// kinds it takes. The event system sends each kind to the first object, from the element under
// the pointer up through its parents, that has an active, enabled handler for that kind, and
// there to every such handler on that object; so a button inside a scroll view takes the press
// and the click while the scroll view takes the drag. Enter and exit go to every object between
// the element and the common ancestor of the old and the new element under the pointer.
//
// The sequence for one pointer: Down (element under the pointer, its "press target"); Move events
// past the drag threshold begin a drag on the drag target (at once for handlers that want no
// threshold, like a slider outside a scroll view). The drag goes to the first object, from the
// drag target up, whose handlers accept the movement so far (acceptsDrag); when none does, the
// pointer drags nothing until it is released. When the drag target is not the press target, the press target gets
// Up and no Click follows. Up goes to the press target, Click follows when the pointer is released
// over the same press target, EndDrag ends a drag. A touch enters at Down and exits at Up; the
// mouse (kMousePointerId) enters and exits as it moves.
#pragma once

#include "engine/math.hpp"

namespace lv {

class GameObject;

enum PointerEventKind : unsigned {
    kPointerDown = 1u << 0,
    kPointerUp = 1u << 1,
    kPointerClick = 1u << 2,
    kPointerEnter = 1u << 3,
    kPointerExit = 1u << 4,
    kBeginDrag = 1u << 5,
    kDrag = 1u << 6,
    kEndDrag = 1u << 7,
};

// The state of one pointer, passed to every handler and kept by the input module per pointer id.
struct PointerEventData {
    int pointerId = 0;
    Vec2 position;      // screen pixels, origin lower left
    Vec2 delta;         // since this pointer's previous event
    Vec2 pressPosition; // where it went down
    bool isDown = false;
    bool dragging = false;
    bool eligibleForClick = false;
    double pressTime = 0; // frame time of the Down
    // The top-most interface element under the pointer at its last event (nullptr: none).
    GameObject* objectUnder = nullptr;
    GameObject* pressTarget = nullptr; // receives Up and Click
    GameObject* dragTarget = nullptr;  // receives the drag events
    GameObject* hovered = nullptr;     // the element it is over for enter and exit
};

class PointerHandler {
  public:
    virtual ~PointerHandler() = default;
    // A mask of PointerEventKind.
    virtual unsigned pointerEvents() const = 0;
    // True: a drag on this handler begins with the first move after Down, without a threshold.
    virtual bool dragsWithoutThreshold() const { return false; }
    // Asked as a drag begins, with the pointer's movement from the press. False hands the drag on
    // to the next parent with a drag handler: a slider in a list keeps only drags along its axis,
    // so that a drag across it scrolls the list.
    virtual bool acceptsDrag(Vec2 movement) const {
        (void)movement;
        return true;
    }

    virtual void onPointerDown(const PointerEventData&) {}
    virtual void onPointerUp(const PointerEventData&) {}
    virtual void onPointerClick(const PointerEventData&) {}
    virtual void onPointerEnter(const PointerEventData&) {}
    virtual void onPointerExit(const PointerEventData&) {}
    virtual void onBeginDrag(const PointerEventData&) {}
    virtual void onDrag(const PointerEventData&) {}
    virtual void onEndDrag(const PointerEventData&) {}
};

} // namespace lv
