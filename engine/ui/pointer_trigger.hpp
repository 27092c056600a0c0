// Pointer events of one interface element for any component to subscribe to: press, release,
// click, enter and exit (engine/ui/pointer.hpp has when each fires). A trigger takes these kinds
// for its object, so they do not bubble past it to its parents; drags pass through to the parents
// (a scroll view around it keeps scrolling). On the object of a control it fires beside the
// control: a trigger on a slider's object reports the presses and releases of that slider.
#pragma once

#include "engine/event.hpp"
#include "engine/object.hpp"
#include "engine/ui/pointer.hpp"

namespace lv {

class PointerTrigger : public Component, public PointerHandler {
  public:
    LV_COMPONENT(PointerTrigger)
    Event<const PointerEventData&> onPointerDownEvent;
    Event<const PointerEventData&> onPointerUpEvent;
    Event<const PointerEventData&> onPointerClickEvent;
    Event<const PointerEventData&> onPointerEnterEvent;
    Event<const PointerEventData&> onPointerExitEvent;

    unsigned pointerEvents() const override {
        return kPointerDown | kPointerUp | kPointerClick | kPointerEnter | kPointerExit;
    }
    void onPointerDown(const PointerEventData& e) override { onPointerDownEvent.invoke(e); }
    void onPointerUp(const PointerEventData& e) override { onPointerUpEvent.invoke(e); }
    void onPointerClick(const PointerEventData& e) override { onPointerClickEvent.invoke(e); }
    void onPointerEnter(const PointerEventData& e) override { onPointerEnterEvent.invoke(e); }
    void onPointerExit(const PointerEventData& e) override { onPointerExitEvent.invoke(e); }
};

} // namespace lv
